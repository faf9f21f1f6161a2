// The symbol table a compiled usecode file may begin with: the names of its
// functions and classes, read so that the editor can offer functions by
// name. The file is outside input; the reader stops at the first fault and
// keeps every symbol it read before it.
#ifndef ZOREL_USECODE_UCSYMTBL_H
#define ZOREL_USECODE_UCSYMTBL_H

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Usecode_symbol {
public:
	// The kinds the editor interprets; other values are kept as read.
	enum Usecode_symbol_kind {
		utility_function = 1,
		class_symbol     = 4,
		table_symbol     = 5, // The table itself.
		shape_function   = 6, // extra: the shape number.
		object_function  = 7
	};

	Usecode_symbol(std::string name, int kind, int value, int extra = 0)
	    : name(std::move(name)), kind(kind), value(value), extra(extra) {}
	Usecode_symbol(const Usecode_symbol&)            = delete;
	Usecode_symbol& operator=(const Usecode_symbol&) = delete;
	virtual ~Usecode_symbol()                        = default;

	const std::string& get_name() const { return name; }
	int                get_kind() const { return kind; }
	// The function number, or a class's number in its scope.
	int get_val() const { return value; }
	// The shape of a shape function; -1 for scopes; 0 otherwise.
	int get_extra() const { return extra; }

private:
	std::string name;
	int         kind;
	int         value;
	int         extra;
};

class Usecode_class_symbol;

// A list of symbols: the top level of the file, or a class's members.
class Usecode_scope_symbol : public Usecode_symbol {
public:
	using Usecode_symbol::Usecode_symbol;

	// Reads one scope at the stream's position and appends its symbols.
	// False when the reading ended at a fault (early end of the stream, a
	// negative count, a name of more than 255 bytes, a class numbered out
	// of order, nesting deeper than max_depth); what was read stays.
	bool read(std::istream& in) { return read_scope(in, 0); }
	// Writes the scope (count, a zero word, the symbols); the caller
	// checks the stream.
	virtual void write(std::ostream& out) const;

	// Appends a symbol: a class also joins classes, a shape function sets
	// its shape's entry in shape_functions (a later one replaces it).
	void add_sym(std::unique_ptr<Usecode_symbol> sym);

	// Every symbol in file order, classes included.
	const std::vector<std::unique_ptr<Usecode_symbol>>& get_symbols() const { return symbols; }
	// The class symbols in file order; owned by symbols.
	const std::vector<Usecode_class_symbol*>& get_classes() const { return classes; }
	// Shape number -> the value of its shape function.
	const std::map<int, int>& get_shape_functions() const { return shape_functions; }

	// Classes nested deeper than this end the reading.
	static constexpr int max_depth = 64;
	// Longest name, without its NUL.
	static constexpr std::size_t max_name = 255;

protected:
	bool read_scope(std::istream& in, int depth);

private:
	std::vector<std::unique_ptr<Usecode_symbol>> symbols;
	std::vector<Usecode_class_symbol*>           classes;
	std::map<int, int>                           shape_functions;
};

// A class: its members as a scope, its method functions and the number of
// its variables.
class Usecode_class_symbol : public Usecode_scope_symbol {
public:
	Usecode_class_symbol(std::string name, int value)
	    : Usecode_scope_symbol(std::move(name), class_symbol, value, -1) {}

	// Reads the member scope, the method values and the variable count.
	// False at a fault, as Usecode_scope_symbol::read.
	bool read(std::istream& in) { return read_class(in, 1); }
	// Writes the member scope, the method count and values, and the
	// variable count (each as 16 bits).
	void write(std::ostream& out) const override;

	void                    add_method(int value) { methods.push_back(value); }
	const std::vector<int>& get_methods() const { return methods; }
	int                     get_num_vars() const { return num_vars; }
	void                    set_num_vars(int n) { num_vars = n; }

private:
	friend class Usecode_scope_symbol;
	bool read_class(std::istream& in, int depth);

	std::vector<int> methods;
	int              num_vars = 0;
};

// The whole table: the top-level scope of the file.
class Usecode_symbol_table : public Usecode_scope_symbol {
public:
	Usecode_symbol_table() : Usecode_scope_symbol("_usecode_", table_symbol, -1, -1) {}

	// Reads the first eight bytes: true when they are the two magic words
	// (the stream then stands at the top-level scope); otherwise the
	// stream is cleared and put back at offset 0.
	static bool is_symbol_table(std::istream& in);
	// The two magic words, then the top-level scope.
	void write(std::ostream& out) const override;

	static constexpr unsigned magic0 = 0xffffffffu;
	static constexpr unsigned magic1 = 0x55435359u;
};

#endif
