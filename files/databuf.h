// Byte streams: the one vocabulary of little- and big-endian reads and
// writes over files and memory that every format reader and writer uses.
//
// Reading never throws once a source exists. Memory sources keep a sticky
// failure flag and return all-ones values past their end; stream sources
// keep the stream state. Callers test good() or fail().
#ifndef ZOREL_FILES_DATABUF_H
#define ZOREL_FILES_DATABUF_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

class ODataSource;

// The little-endian 16-bit forms on bytes in memory, for records edited in
// place; put_u16_le writes the low 16 bits of v.
inline std::uint16_t get_u16_le(const std::uint8_t* p) {
	return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int16_t get_i16_le(const std::uint8_t* p) {
	return static_cast<std::int16_t>(get_u16_le(p));
}
inline void put_u16_le(std::uint8_t* p, std::uint32_t v) {
	p[0] = static_cast<std::uint8_t>(v & 0xff);
	p[1] = static_cast<std::uint8_t>((v >> 8) & 0xff);
}

// Abstract input.
class IDataSource {
public:
	IDataSource()                              = default;
	IDataSource(const IDataSource&)            = delete;
	IDataSource& operator=(const IDataSource&) = delete;
	virtual ~IDataSource()                     = default;

	// The next byte (0..255) without moving; -1 at the end.
	virtual int           peek()                                     = 0;
	virtual std::uint8_t  read_u8()                                  = 0;
	virtual std::uint16_t read_u16_le()                              = 0;
	virtual std::uint16_t read_u16_be()                              = 0;
	virtual std::uint32_t read_u32_le()                              = 0;
	virtual std::uint32_t read_u32_be()                              = 0;
	virtual void          read(void* buf, std::size_t n)             = 0;
	virtual void          read_string(std::string& s, std::size_t n) = 0;
	// A source over the next n bytes (at most what is left). A memory
	// source gives a view into its own bytes that must not outlive them.
	virtual std::unique_ptr<IDataSource> make_sub_source(std::size_t n) = 0;
	virtual void                         seek(std::size_t pos)          = 0;
	virtual void                         skip(std::int64_t off)         = 0;
	virtual std::size_t                  get_size()                     = 0;
	virtual std::size_t                  get_pos()                      = 0;
	virtual bool                         at_end()                       = 0;
	virtual bool                         fail()                         = 0;
	virtual bool                         bad()                          = 0;
	virtual bool                         good()                         = 0;
	virtual void                         clear_error()                  = 0;
	// Writes everything from the position to the end to out.
	virtual void copy_to(ODataSource& out) = 0;
};

// Input through a standard stream that it does not own.
class IStreamDataSource : public IDataSource {
public:
	explicit IStreamDataSource(std::istream* stream);

	int                          peek() override;
	std::uint8_t                 read_u8() override;
	std::uint16_t                read_u16_le() override;
	std::uint16_t                read_u16_be() override;
	std::uint32_t                read_u32_le() override;
	std::uint32_t                read_u32_be() override;
	void                         read(void* buf, std::size_t n) override;
	void                         read_string(std::string& s, std::size_t n) override;
	std::unique_ptr<IDataSource> make_sub_source(std::size_t n) override;
	void                         seek(std::size_t pos) override;
	void                         skip(std::int64_t off) override;
	std::size_t                  get_size() override;
	std::size_t                  get_pos() override;
	bool                         at_end() override;
	bool                         fail() override;
	bool                         bad() override;
	bool                         good() override;
	void                         clear_error() override;
	void                         copy_to(ODataSource& out) override;

protected:
	IStreamDataSource() = default;
	void        attach(std::istream* stream);
	std::size_t measure_size();
	// Bytes between the position and the end (0 when unknown or past it).
	std::size_t left();

	std::istream* in   = nullptr;
	std::size_t   size = 0; // 0: not measured.
};

// Input from a file, opened through open_input_stream with its letter-case
// retry. A missing file gives a source that is not good, with size 0; an
// existing file that cannot be opened throws file_open_exception.
class IFileDataSource : public IStreamDataSource {
public:
	explicit IFileDataSource(const std::string& path, bool is_text = false);
	~IFileDataSource() override;

private:
	std::unique_ptr<std::istream> stream;
};

// A view of memory owned by someone else.
class IBufferDataView : public IDataSource {
public:
	IBufferDataView(const void* data, std::size_t len);

	int                          peek() override;
	std::uint8_t                 read_u8() override;
	std::uint16_t                read_u16_le() override;
	std::uint16_t                read_u16_be() override;
	std::uint32_t                read_u32_le() override;
	std::uint32_t                read_u32_be() override;
	void                         read(void* buf, std::size_t n) override;
	void                         read_string(std::string& s, std::size_t n) override;
	std::unique_ptr<IDataSource> make_sub_source(std::size_t n) override;
	void                         seek(std::size_t pos) override;
	void                         skip(std::int64_t off) override;
	std::size_t                  get_size() override { return size; }
	std::size_t                  get_pos() override { return pos; }
	bool                         at_end() override { return pos >= size; }
	bool                         fail() override { return failed || !start || !size; }
	bool                         bad() override { return !start || !size; }
	bool                         good() override;
	void                         clear_error() override { failed = false; }
	void                         copy_to(ODataSource& out) override;

	// The bytes in memory and the read position as a pointer (may lie
	// beyond the end; never dereference it there).
	const std::uint8_t* get_data() const { return start; }
	const std::uint8_t* get_ptr() const { return start + (pos < size ? pos : size); }

protected:
	std::size_t left() const { return pos < size ? size - pos : 0; }
	// Reads a value of width bytes assembled in the given order, or fails.
	std::uint32_t read_value(unsigned width, bool big_endian);
	void          reset(const std::uint8_t* data, std::size_t len);

	const std::uint8_t* start;
	std::size_t         pos; // The read position; may run past size.
	std::size_t         size;
	bool                failed;
};

// A memory source that owns its bytes.
class IBufferDataSource : public IBufferDataView {
public:
	IBufferDataSource(std::unique_ptr<std::uint8_t[]> data, std::size_t len);
	// Copies len bytes of data.
	IBufferDataSource(const void* data, std::size_t len);

	// Gives up the bytes (the source becomes empty).
	std::unique_ptr<std::uint8_t[]> steal_data(std::size_t& len);

protected:
	IBufferDataSource();
	void take(std::unique_ptr<std::uint8_t[]> data, std::size_t len);

	std::unique_ptr<std::uint8_t[]> data;
};

// Abstract output.
class ODataSource {
public:
	ODataSource()                              = default;
	ODataSource(const ODataSource&)            = delete;
	ODataSource& operator=(const ODataSource&) = delete;
	virtual ~ODataSource()                     = default;

	virtual void        write_u8(std::uint32_t v)              = 0;
	virtual void        write_u16_le(std::uint32_t v)          = 0;
	virtual void        write_u16_be(std::uint32_t v)          = 0;
	virtual void        write_u32_le(std::uint32_t v)          = 0;
	virtual void        write_u32_be(std::uint32_t v)          = 0;
	virtual void        write(const void* data, std::size_t n) = 0;
	virtual void        write_string(const std::string& s)     = 0;
	virtual void        seek(std::size_t pos)                  = 0;
	virtual void        skip(std::int64_t off)                 = 0;
	virtual std::size_t get_size()                             = 0;
	virtual std::size_t get_pos()                              = 0;
	virtual void        flush()                                = 0;
	virtual bool        good()                                 = 0;
	virtual void        clear_error()                          = 0;
};

// Output through a standard stream that it does not own.
class OStreamDataSource : public ODataSource {
public:
	explicit OStreamDataSource(std::ostream* stream) : out(stream) {}

	void        write_u8(std::uint32_t v) override;
	void        write_u16_le(std::uint32_t v) override;
	void        write_u16_be(std::uint32_t v) override;
	void        write_u32_le(std::uint32_t v) override;
	void        write_u32_be(std::uint32_t v) override;
	void        write(const void* data, std::size_t n) override;
	void        write_string(const std::string& s) override;
	void        seek(std::size_t pos) override;
	void        skip(std::int64_t off) override;
	std::size_t get_size() override { return get_pos(); }
	std::size_t get_pos() override;
	void        flush() override;
	bool        good() override;
	void        clear_error() override;

protected:
	std::ostream* out;
};

// Output to a whole file. The bytes go to a temporary file beside the
// target, which replaces the target only when everything was written and
// flushed: close() does that and throws file_write_exception when it
// cannot (the previous file then stays). Destruction without close()
// commits the same way unless an exception is unwinding the writer, in
// which case the temporary file is dropped and the target is untouched.
class OFileDataSource : public OStreamDataSource {
public:
	explicit OFileDataSource(const std::string& path, bool is_text = false);
	~OFileDataSource() override;

	void close();

private:
	std::string                   path;
	std::unique_ptr<std::ostream> stream;
};

// Output into a growing memory buffer (for building archive entries).
class OBufferDataSource : public ODataSource {
public:
	OBufferDataSource() = default;

	void        write_u8(std::uint32_t v) override;
	void        write_u16_le(std::uint32_t v) override;
	void        write_u16_be(std::uint32_t v) override;
	void        write_u32_le(std::uint32_t v) override;
	void        write_u32_be(std::uint32_t v) override;
	void        write(const void* data, std::size_t n) override;
	void        write_string(const std::string& s) override;
	void        seek(std::size_t p) override { pos = p; }
	void        skip(std::int64_t off) override { pos += off; }
	std::size_t get_size() override { return buffer.size(); }
	std::size_t get_pos() override { return pos; }
	void        flush() override {}
	bool        good() override { return true; }
	void        clear_error() override {}

	const std::string& get_buffer() const { return buffer; }

private:
	std::string buffer;
	std::size_t pos = 0;
};

#endif
