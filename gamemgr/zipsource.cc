#include "gamemgr/zipsource.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "files/databuf.h"

namespace {

	// minizip asks for a name to open; ours is unused, the source is the file.
	constexpr char stream_name[] = "zip";

	// Letter case ignored, passed explicitly: minizip's default on Linux is
	// case-sensitive.
	constexpr int case_insensitive = 2;

} // namespace

// The callbacks' view of the source: our own position, so that a failed
// read never leaves the next seek in doubt. minizip reads headers a byte
// at a time, so small reads are served from a window read ahead: a seek
// and a virtual read per byte would make large archives slow.
struct Zip_reader::Stream {
	static constexpr std::size_t window_size = 4096;

	IDataSource&      source;
	std::size_t       size;
	std::size_t       pos = 0;
	std::vector<char> window; // The source's bytes from window_at on.
	std::size_t       window_at = 0;

	// A source left at its end (by an earlier reader) is as good as any.
	explicit Stream(IDataSource& in) : source(in), size(rewound_size(in)) {}

	static std::size_t rewound_size(IDataSource& in) {
		in.clear_error();
		in.seek(0);
		return in.good() ? in.get_size() : 0;
	}

	// Exactly count bytes of the source at at; false when they cannot be read.
	bool read_source(void* buf, std::size_t at, std::size_t count) {
		source.clear_error();
		source.seek(at);
		source.read(buf, count);
		if (source.fail()) {
			source.clear_error();
			return false;
		}
		return true;
	}

	static voidpf ZCALLBACK open(voidpf opaque, const void*, int mode) {
		auto* self = static_cast<Stream*>(opaque);
		if ((mode & ZLIB_FILEFUNC_MODE_WRITE) != 0 || self->size == 0) {
			return nullptr;
		}
		self->pos = 0;
		return self;
	}

	static uLong ZCALLBACK read(voidpf, voidpf stream, void* buf, uLong n) {
		auto*             self  = static_cast<Stream*>(stream);
		const std::size_t left  = self->pos < self->size ? self->size - self->pos : 0;
		const std::size_t count = std::min<std::size_t>(n, left);
		if (count == 0) {
			return 0;
		}
		const std::size_t pos = self->pos;
		if (pos < self->window_at || pos + count > self->window_at + self->window.size()) {
			if (count >= window_size) {
				if (!self->read_source(buf, pos, count)) {
					return 0;
				}
				self->pos += count;
				return static_cast<uLong>(count);
			}
			self->window.resize(std::min(window_size, self->size - pos));
			self->window_at = pos;
			if (!self->read_source(self->window.data(), pos, self->window.size())) {
				self->window.clear();
				return 0;
			}
		}
		std::memcpy(buf, self->window.data() + (pos - self->window_at), count);
		self->pos += count;
		return static_cast<uLong>(count);
	}

	static uLong ZCALLBACK write(voidpf, voidpf, const void*, uLong) { return 0; }

	static ZPOS64_T ZCALLBACK tell(voidpf, voidpf stream) {
		return static_cast<Stream*>(stream)->pos;
	}

	static long ZCALLBACK seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
		auto*    self = static_cast<Stream*>(stream);
		ZPOS64_T base = 0;
		switch (origin) {
		case ZLIB_FILEFUNC_SEEK_SET:
			break;
		case ZLIB_FILEFUNC_SEEK_CUR:
			base = self->pos;
			break;
		case ZLIB_FILEFUNC_SEEK_END:
			base = self->size;
			break;
		default:
			return -1;
		}
		if (offset > self->size || base > self->size - offset) {
			return -1;
		}
		self->pos = static_cast<std::size_t>(base + offset);
		return 0;
	}

	static int ZCALLBACK close(voidpf, voidpf) { return 0; }

	static int ZCALLBACK error(voidpf, voidpf) { return 0; }
};

Zip_reader::Zip_reader(IDataSource& source) : stream(std::make_unique<Stream>(source)) {
	zlib_filefunc64_def funcs;
	funcs.zopen64_file = &Stream::open;
	funcs.zread_file   = &Stream::read;
	funcs.zwrite_file  = &Stream::write;
	funcs.ztell64_file = &Stream::tell;
	funcs.zseek64_file = &Stream::seek;
	funcs.zclose_file  = &Stream::close;
	funcs.zerror_file  = &Stream::error;
	funcs.opaque       = stream.get();
	handle             = unzOpen2_64(stream_name, &funcs);
}

Zip_reader::~Zip_reader() {
	if (handle) {
		if (member_open) {
			unzCloseCurrentFile(handle);
		}
		unzClose(handle);
	}
}

static_assert(Zip_reader::end_of_list == UNZ_END_OF_LIST_OF_FILE &&
                      Zip_reader::param_error == UNZ_PARAMERROR &&
                      Zip_reader::bad_zip == UNZ_BADZIPFILE &&
                      Zip_reader::crc_error == UNZ_CRCERROR,
              "the reader's codes are minizip's");

bool Zip_reader::locate(const std::string& name) {
	if (!handle) {
		result = UNZ_PARAMERROR;
		return false;
	}
	// minizip refuses to search once a walk has run into a damaged
	// directory record; the search starts from the first member anyway.
	result = unzGoToFirstFile(handle);
	if (result == UNZ_OK) {
		result = unzLocateFile(handle, name.c_str(), case_insensitive);
	}
	return result == UNZ_OK;
}

bool Zip_reader::first() {
	result = handle ? unzGoToFirstFile(handle) : UNZ_PARAMERROR;
	return result == UNZ_OK;
}

bool Zip_reader::next() {
	result = handle ? unzGoToNextFile(handle) : UNZ_PARAMERROR;
	return result == UNZ_OK;
}

bool Zip_reader::current_info(std::string& name, std::uint64_t& size) {
	if (!handle) {
		result = UNZ_PARAMERROR;
		return false;
	}
	unz_file_info64 info;
	result = unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0);
	if (result != UNZ_OK) {
		return false;
	}
	// The name's length is declared in 16 bits, so this stays small.
	std::vector<char> buf(info.size_filename + 1, '\0');
	result = unzGetCurrentFileInfo64(handle, &info, buf.data(), static_cast<uLong>(buf.size()),
	                                 nullptr, 0, nullptr, 0);
	if (result != UNZ_OK) {
		return false;
	}
	name.assign(buf.data(), info.size_filename);
	size = info.uncompressed_size;
	return true;
}

bool Zip_reader::open_current() {
	if (!handle || member_open) {
		result = UNZ_PARAMERROR;
		return false;
	}
	// A member stored as it is holds exactly the bytes it declares: more
	// or fewer mean a damaged or hostile archive, whose reading would stop
	// at the declared size or run dry.
	unz_file_info64 info;
	result = unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0);
	if (result != UNZ_OK) {
		return false;
	}
	if (info.compression_method == 0 && info.compressed_size != info.uncompressed_size) {
		result = bad_zip;
		return false;
	}
	result      = unzOpenCurrentFile(handle);
	member_open = result == UNZ_OK;
	return member_open;
}

int Zip_reader::read(void* buf, unsigned n) {
	if (!member_open) {
		return -1;
	}
	const unsigned count = std::min<unsigned>(n, std::numeric_limits<int>::max());
	return unzReadCurrentFile(handle, buf, count);
}

bool Zip_reader::close_current() {
	if (!member_open) {
		result = UNZ_PARAMERROR;
		return false;
	}
	member_open = false;
	result      = unzCloseCurrentFile(handle);
	return result == UNZ_OK;
}
