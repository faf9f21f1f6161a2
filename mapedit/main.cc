// zorel_studio: builds the application object from the command line and
// runs it.
#include <exception>
#include <iostream>
#include <optional>

#include "files/utils.h"
#include "mapedit/studio.h"

int main(int argc, char** argv) {
	std::optional<ZorelStudio> studio;
	try {
		studio.emplace(argc, argv);
		studio->run();
		studio.reset();
		cleanup_output("studio_");
		return 0;
	} catch (const std::exception& e) {
		studio.reset();
		std::cerr << "Error: " << e.what() << std::endl;
		return 1;
	}
}
