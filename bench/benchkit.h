// What every benchmark shares: the clock, medians, and the two kinds of
// line that scripts read: "figure <name> <value> <unit>" for a figure and
// "ratio <name> <value> goal <limit> met|missed" for a goal, met when the
// value is at most the limit.
#ifndef ZOREL_BENCH_BENCHKIT_H
#define ZOREL_BENCH_BENCHKIT_H

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

	using Clock = std::chrono::steady_clock;

	inline double seconds_since(Clock::time_point start) {
		return std::chrono::duration<double>(Clock::now() - start).count();
	}

	inline double median(std::vector<double> v) {
		if (v.empty()) {
			return 0;
		}
		std::sort(v.begin(), v.end());
		const std::size_t n = v.size();
		return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
	}

	inline void figure(const char* name, double value, const char* unit) {
		std::printf("figure %-24s %12.3f %s\n", name, value, unit);
	}

	inline void ratio(const char* name, double value, double goal) {
		std::printf("ratio  %-24s %12.2f goal %.2f %s\n", name, value, goal,
		            value <= goal ? "met" : "missed");
	}

} // namespace bench

#endif
