/* The file object: one file opened by name (found on the search path, or
   created) and read or written as bytes, characters, strings, lines,
   integers and floats in a chosen byte order.  Every read is bounded by
   what the file still holds; results come back as one atom. */
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <mutex>
#include <string>
#include <vector>

#include "files/paths/pathnames.h"
#include "kernel/attributes/attr_internal.h"

using namespace zek;

namespace {

// Wraps one sysfile handle in an object driven by messages: obfile_initclass registers the class
// once, obfile_new fills the fields from its arguments and opens the file, and the methods then
// work from the handle's current position. Reads go through read_bytes and writes through
// write_bytes, both of which move nothing while no file is open. A changed name, access or type
// list is looked at again only by the next open_file, while byte order and line break are
// consulted as data moves. After construction f_file and f_isopen change together, in open_file
// and close_file.
t_class *s_class;
t_symbol *s_chars[256];

// Interned names, so that options are compared by pointer instead of by text. The underscore in
// unix_ keeps it clear of the macro unix, which some compilers predefine.
struct Syms {
  t_symbol *big, *little, *native, *dos, *mac, *unix_, *read, *write, *readwrite, *empty;
};
// A static inside the function, so gensym first runs when something asks for a name and not while
// the program's globals are being set up.
const Syms &syms() {
  static const Syms s = {gensym("big"),   gensym("little"), gensym("native"),    gensym("dos"), gensym("mac"),
                         gensym("unix"),  gensym("read"),   gensym("write"),     gensym("readwrite"), gensym("")};
  return s;
}

enum { READLINE_DEFAULT = 512 };

/* The host is little-endian: "big" swaps, "little" and "native" do not. */
bool swaps(t_obfile *x) { return x->f_byteorder == syms().big; }

// Packs the first four characters into a type code, padded with spaces: "abc" gives 'abc ' and
// "abcde" gives 'abcd'. A null or empty symbol gives 'TEXT', so a caller that must tell "no type"
// apart has to test for it first.
t_fourcc code_of(t_symbol *s) {
  if (!s || !*s->s_name) return ZEK_FOURCC('T', 'E', 'X', 'T');
  char c[4] = {' ', ' ', ' ', ' '};
  for (int i = 0; i < 4 && s->s_name[i]; i++) c[i] = s->s_name[i];
  return ZEK_FOURCC(c[0], c[1], c[2], c[3]);
}

// The reverse of code_of, high byte first. Padding is kept, so 'abc ' becomes a symbol with a
// trailing space, which code_of packs into the same code again.
t_symbol *symbol_of(t_fourcc t) {
  char c[5] = {(char)(t >> 24), (char)(t >> 16), (char)(t >> 8), (char)t, 0};
  return gensym(c);
}

// Can be called at any time, also twice in a row: the handle is cleared after closing, so it is
// not closed again.
void close_file(t_obfile *x) {
  if (x->f_file) sysfile_close(x->f_file);
  x->f_file = nullptr;
  x->f_isopen = 0;
}

bool ends_folder(char c) { return c == ':' || c == '/' || c == '\\'; }

// Opens the file named by f_filename, after closing whatever was open. Because the close comes
// first, a failed open leaves the object closed, with its name, folder and type as they were.
t_zek_err open_file(t_obfile *x) {
  t_fourcc filetype = x->f_filetype && *x->f_filetype->s_name ? code_of(x->f_filetype) : 0;
  short path = x->f_path;
  close_file(x);
  // With no name there is nothing to open, and that counts as success: the call has then only
  // closed the old file.
  if (!x->f_filename || !*x->f_filename->s_name) return 0;
  t_fourcc types[OBFILE_MAXTYPES];
  short count = (short)(x->f_typecount < OBFILE_MAXTYPES ? x->f_typecount : OBFILE_MAXTYPES);
  for (short i = 0; i < count; i++) types[i] = code_of(x->f_typelist[i]);
  char name[ZEK_PATH_CHARS];
  strncpy_zero(name, x->f_filename->s_name, sizeof name);
  t_fourcc found = 0;
  short err = 0;
  // A nonzero folder id, such as an earlier open leaves behind, is used as it stands; only id 0
  // starts a search of the path.
  bool located = path != 0;
  if (!located) {
    err = locatefile_extended(name, &path, &found, types, count);
    located = err == 0;
  }
  t_filehandle f = nullptr;
  // Read access never creates a file: one that isn't found returns the search's error. The other
  // modes open a file that was located and create one that was not.
  if (x->f_access == syms().read) {
    if (!located) return err;
    err = path_opensysfile(name, path, &f, PATH_READ_PERM);
  } else if (located) {
    // An access symbol that is neither read nor write also ends up here with read and write
    // permission, since only those two are compared.
    err = path_opensysfile(name, path, &f, x->f_access == syms().write ? PATH_WRITE_PERM : PATH_RW_PERM);
  } else {
    path = 0;
    size_t len = strlen(name);
    bool has_folder = false;
    for (size_t i = 0; i < len; i++) has_folder = has_folder || ends_folder(name[i]);
    // A name with folders in it is split into a folder id and a bare file name, and an unknown
    // folder ends the attempt. A bare name keeps folder id 0.
    if (has_folder) {
      char bare[ZEK_PATH_CHARS];
      path = folder_from_pathname(name, bare, sizeof bare);
      if (!path) return -1;
      strncpy_zero(name, bare, sizeof name);
    }
    // The stored filetype was turned into a code at the top, with 0 for an empty one; here 0
    // becomes 'TEXT'.
    err = path_createsysfile(name, path, filetype ? filetype : code_of(nullptr), &f);
  }
  // Success needs both a zero error and a handle. A handle that comes with an error is closed
  // here, as no field holds it yet.
  if (err || !f) {
    if (f) sysfile_close(f);
    return err ? err : -1;
  }
  x->f_file = f;
  x->f_isopen = 1;
  // From here on the object describes the file actually opened: the type the search reported, the
  // name without its folders, and the folder id that the next open will start from.
  if (found) x->f_filetype = symbol_of(found);
  x->f_filename = gensym(name);
  x->f_path = path;
  return 0;
}

/* The bytes left from the current position, so that no read asks for
   more room than the file can fill. */
long bytes_left(t_obfile *x) {
  long pos = 0, eof = 0;
  if (!x->f_file || sysfile_getpos(x->f_file, &pos) || sysfile_geteof(x->f_file, &eof)) return 0;
  return eof > pos ? eof - pos : 0;
}

// Reads at most want bytes from the current position. The request is cut to what is left before
// the buffer is sized, so a huge count costs no more memory than the file has bytes; with 10 bytes
// left, a request for 1000 allocates 10. Zero, negative, end of file and no open file all give an
// empty buffer.
std::vector<unsigned char> read_bytes(t_obfile *x, long want) {
  std::vector<unsigned char> buf;
  long left = bytes_left(x);
  if (want > left) want = left;
  if (want <= 0) return buf;
  buf.resize((size_t)want);
  long n = want;
  sysfile_read(x->f_file, &n, buf.data());
  // The read writes back how many bytes it moved, and a short read shrinks the buffer to match.
  buf.resize(n > 0 ? (size_t)n : 0);
  return buf;
}

// Returns the count that the write left in its in-out argument. Callers compare it with what they
// asked for to notice a partial write.
long write_bytes(t_obfile *x, const void *p, long n) {
  if (!x->f_file || n <= 0) return 0;
  long count = n;
  sysfile_write(x->f_file, &count, p);
  return count;
}

// Leaves rv untouched when there are no atoms, so a read at the end of the file sets no result
// instead of an empty array.
void answer_array(t_atom *rv, std::vector<t_atom> &atoms) {
  if (atoms.empty()) return;
  if (t_atomarray *a = atomarray_new((long)atoms.size(), atoms.data())) atom_setobj(rv, a);
}

// A missing argument counts as 0, which makes the read methods read nothing; m_readline puts its
// own default in place of that.
long count_arg(long ac, t_atom *av) { return ac > 0 ? (long)atom_getlong(av) : 0; }

// Reverses the bytes of one value in place; the size of T picks the swap at compile time.
template <typename T>
void swap_value(unsigned char *p) {
  if constexpr (sizeof(T) == 2) swap_pointer_16(p);
  if constexpr (sizeof(T) == 4) swap_pointer_32(p);
  if constexpr (sizeof(T) == 8) swap_pointer_64(p);
}

// Reads up to the requested number of T values and answers them as an array. Only whole values are
// taken: with 10 bytes left and a four-byte T, 10 / 4 gives 2 values, 8 bytes are read and the
// last 2 stay unread.
template <typename T>
void read_values(t_obfile *x, long ac, t_atom *av, t_atom *rv) {
  long count = count_arg(ac, av);
  if (!x->f_file || count <= 0) return;
  long left = bytes_left(x) / (long)sizeof(T);
  // Cutting the count first also keeps the multiplication by sizeof(T) below from overflowing.
  if (count > left) count = left;
  std::vector<unsigned char> buf = read_bytes(x, count * (long)sizeof(T));
  std::vector<t_atom> atoms(buf.size() / sizeof(T));
  for (size_t i = 0; i < atoms.size(); i++) {
    unsigned char *p = buf.data() + i * sizeof(T);
    if (swaps(x)) swap_value<T>(p);
    T v;
    // Copied out rather than read through a cast pointer, because the byte buffer is not an array
    // of T. Doubles are then narrowed to float for the atom.
    memcpy(&v, p, sizeof(T));
    if constexpr (std::is_floating_point_v<T>)
      atom_setfloat(&atoms[i], (float)v);
    else
      atom_setlong(&atoms[i], (t_atom_long)v);
  }
  answer_array(rv, atoms);
}

// Writes one T for each argument and answers how many went out whole. Integers are narrowed to T's
// width, so 70000 written as int16 is stored as 4464.
template <typename T>
void write_values(t_obfile *x, long ac, t_atom *av, t_atom *rv) {
  long written = 0;
  if (x->f_file)
    for (long i = 0; i < ac; i++) {
      T v;
      if constexpr (std::is_floating_point_v<T>)
        v = (T)atom_getfloat(av + i);
      else
        v = (T)atom_getlong(av + i);
      unsigned char p[sizeof(T)];
      memcpy(p, &v, sizeof(T));
      if (swaps(x)) swap_value<T>(p);
      // Stops at the first value that does not go out whole; that value is not counted, though
      // some of its bytes may be in the file.
      if (write_bytes(x, p, sizeof(T)) != (long)sizeof(T)) break;
      written++;
    }
  atom_setlong(rv, (t_atom_long)written);
}

using Result = t_zek_err;

Result m_readbytes(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  std::vector<unsigned char> buf = read_bytes(x, x->f_file ? count_arg(ac, av) : 0);
  std::vector<t_atom> atoms(buf.size());
  for (size_t i = 0; i < buf.size(); i++) atom_setlong(&atoms[i], buf[i]);
  answer_array(rv, atoms);
  return 0;
}

// Keeps the low eight bits of each argument, so 300 is written as 44 and -1 as 255. Answers the
// number of bytes written, 0 when no file is open.
Result m_writebytes(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  std::vector<unsigned char> buf((size_t)(ac > 0 ? ac : 0));
  for (long i = 0; i < ac; i++) buf[(size_t)i] = (unsigned char)atom_getlong(av + i);
  atom_setlong(rv, (t_atom_long)write_bytes(x, buf.data(), (long)buf.size()));
  return 0;
}

// Each byte indexes the prepared table of one-character symbols, so no symbol is made per byte. A
// zero byte comes out as the empty symbol.
Result m_readchars(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  std::vector<unsigned char> buf = read_bytes(x, x->f_file ? count_arg(ac, av) : 0);
  std::vector<t_atom> atoms(buf.size());
  for (size_t i = 0; i < buf.size(); i++) atom_setsym(&atoms[i], s_chars[buf[i]]);
  answer_array(rv, atoms);
  return 0;
}

// Writes one byte per argument, the first of its symbol. Numbers and empty symbols still take
// their place, as a zero byte, so the byte count matches the argument count.
Result m_writechars(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  std::vector<unsigned char> buf((size_t)(ac > 0 ? ac : 0));
  for (long i = 0; i < ac; i++) {
    t_symbol *s = av[i].a_type == ATOM_SYMBOL ? av[i].a_w.w_sym : nullptr;
    buf[(size_t)i] = s ? (unsigned char)s->s_name[0] : 0;
  }
  atom_setlong(rv, (t_atom_long)write_bytes(x, buf.data(), (long)buf.size()));
  return 0;
}

// The file position moves past every byte read, including those after a zero byte that the symbol
// does not show.
Result m_readstring(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  std::vector<unsigned char> buf = read_bytes(x, x->f_file ? count_arg(ac, av) : 0);
  if (buf.empty()) return 0;
  std::string s(buf.begin(), buf.end());
  atom_setsym(rv, gensym(s.c_str())); /* cut at a zero byte */
  return 0;
}

// A missing or non-symbol argument becomes the empty symbol, so callers can use s_name without a
// null test.
t_symbol *sym_arg(long ac, t_atom *av) {
  return ac > 0 && av[0].a_type == ATOM_SYMBOL && av[0].a_w.w_sym ? av[0].a_w.w_sym : syms().empty;
}

Result m_writestring(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  t_symbol *s = sym_arg(ac, av);
  atom_setlong(rv, (t_atom_long)write_bytes(x, s->s_name, (long)strlen(s->s_name)));
  return 0;
}

// Reads a block of up to max bytes, looks for the line end in it and moves the position back to
// just after that. With "ab\r\ncd" the block holds 6 bytes, end is 2 and after becomes 4: the
// answer is "ab" and the next read starts at "cd". An empty line answers the empty symbol, while
// the end of the file sets no result.
Result m_readline(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  if (!x->f_file) return 0;
  long max = ac > 0 ? count_arg(ac, av) : (long)READLINE_DEFAULT;
  long start = 0;
  sysfile_getpos(x->f_file, &start);
  std::vector<unsigned char> buf = read_bytes(x, max);
  if (buf.empty()) return 0;
  size_t end = 0;
  while (end < buf.size() && buf[end] != '\n' && buf[end] != '\r') end++;
  // Without a line end in the block the position stays behind the bytes read, so a line longer
  // than max comes back in pieces over several calls.
  if (end < buf.size()) {
    size_t after = end + 1;
    if (buf[end] == '\r' && after < buf.size() && buf[after] == '\n') after++;
    sysfile_setpos(x->f_file, SYSFILE_FROMSTART, start + (long)after);
  }
  std::string line(buf.begin(), buf.begin() + (long)end);
  atom_setsym(rv, gensym(line.c_str()));
  return 0;
}

// Answers the characters of the line itself, without the line end. An empty line has n and len
// both 0, so its line end is still written. The linebreak settings native and unix both give "\n".
Result m_writeline(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  t_symbol *s = sym_arg(ac, av);
  const Syms &y = syms();
  const char *lb = x->f_linebreak == y.dos ? "\r\n" : x->f_linebreak == y.mac ? "\r" : "\n";
  long len = (long)strlen(s->s_name);
  long n = x->f_file ? write_bytes(x, s->s_name, len) : 0;
  /* no line end after a line that did not all go */
  if (x->f_file && n == len) write_bytes(x, lb, (long)strlen(lb));
  atom_setlong(rv, (t_atom_long)n);
  return 0;
}

template <typename T>
Result m_readvalues(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  read_values<T>(x, ac, av, rv);
  return 0;
}
template <typename T>
Result m_writevalues(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  write_values<T>(x, ac, av, rv);
  return 0;
}

void m_open(t_obfile *x, t_symbol *, long, t_atom *) { open_file(x); }
void m_close(t_obfile *x) { close_file(x); }

// Shared answer of the numeric getters: fills the caller's atom if there is one and allocates one
// otherwise, returning -4 when that fails.
t_zek_err answer_long(long *ac, t_atom **av, t_atom_long v) {
  if (!*ac || !*av) {
    *av = (t_atom *)sysmem_newptr(sizeof(t_atom));
    if (!*av) return -4;
  }
  *ac = 1;
  atom_setlong(*av, v);
  return 0;
}

// Answers -1 when no file is open or the position can't be had, which keeps both apart from
// position 0.
t_zek_err get_position(t_obfile *x, void *, long *ac, t_atom **av) {
  long pos = -1;
  if (!x->f_file || sysfile_getpos(x->f_file, &pos)) pos = -1;
  return answer_long(ac, av, (t_atom_long)pos);
}
t_zek_err set_position(t_obfile *x, void *, long ac, t_atom *av) {
  if (x->f_file && ac > 0) sysfile_setpos(x->f_file, SYSFILE_FROMSTART, (long)atom_getlong(av));
  return 0;
}
t_zek_err get_eof(t_obfile *x, void *, long *ac, t_atom **av) {
  long eof = -1;
  if (!x->f_file || sysfile_geteof(x->f_file, &eof)) eof = -1;
  return answer_long(ac, av, (t_atom_long)eof);
}
t_zek_err set_eof(t_obfile *x, void *, long ac, t_atom *av) {
  if (x->f_file && ac > 0) sysfile_seteof(x->f_file, (long)atom_getlong(av));
  return 0;
}
// Works out the folder's path from f_path at each request, so it follows whatever open_file stored
// last.
t_zek_err get_foldername(t_obfile *x, void *, long *ac, t_atom **av) {
  if (!*ac || !*av) {
    *av = (t_atom *)sysmem_newptr(sizeof(t_atom));
    if (!*av) return -4;
  }
  *ac = 1;
  atom_setsym(*av, gensym(file_pathname(x->f_path, "").c_str()));
  return 0;
}

// Returns the argument if it is one of the allowed symbols, else the fallback. Comparing pointers
// is enough because gensym gives one symbol per text; a missing or non-symbol argument is null and
// matches none.
t_symbol *one_of(long ac, t_atom *av, std::initializer_list<t_symbol *> allowed, t_symbol *otherwise) {
  t_symbol *s = ac > 0 && av[0].a_type == ATOM_SYMBOL ? av[0].a_w.w_sym : nullptr;
  for (t_symbol *a : allowed)
    if (s == a) return s;
  return otherwise;
}
// An unknown access falls back to read, the mode that creates nothing. A file already open keeps
// the permission it was opened with.
t_zek_err set_access(t_obfile *x, void *, long ac, t_atom *av) {
  x->f_access = one_of(ac, av, {syms().write, syms().readwrite}, syms().read);
  return 0;
}
t_zek_err set_byteorder(t_obfile *x, void *, long ac, t_atom *av) {
  x->f_byteorder = one_of(ac, av, {syms().big, syms().little}, syms().native);
  return 0;
}
t_zek_err set_linebreak(t_obfile *x, void *, long ac, t_atom *av) {
  x->f_linebreak = one_of(ac, av, {syms().dos, syms().mac, syms().unix_}, syms().native);
  return 0;
}

// Arguments are the file name, the access and then the file types. An object is returned even if
// the file doesn't open; isopen tells the two cases apart.
void *obfile_new(t_symbol *, long ac, t_atom *av) {
  t_obfile *x = (t_obfile *)object_alloc(s_class);
  if (!x) return nullptr;
  const Syms &y = syms();
  x->f_filename = y.empty;
  x->f_path = 0;
  x->f_typecount = 0;
  x->f_filetype = y.empty;
  x->f_byteorder = y.native;
  x->f_linebreak = y.native;
  x->f_access = y.read;
  x->f_isopen = 0;
  // Must be null before open_file runs, since that begins by closing any handle it finds here.
  x->f_file = nullptr;
  if (ac > 0 && av[0].a_type == ATOM_SYMBOL) x->f_filename = av[0].a_w.w_sym;
  if (ac > 1 && av[1].a_type == ATOM_SYMBOL) x->f_access = av[1].a_w.w_sym;
  /* the type arguments fill the list only as far as it goes */
  for (long i = 2; i < ac && x->f_typecount < OBFILE_MAXTYPES; i++)
    if (av[i].a_type == ATOM_SYMBOL) x->f_typelist[x->f_typecount++] = av[i].a_w.w_sym;
  // The first type listed is also the one given to a file that has to be created.
  if (x->f_typecount) x->f_filetype = x->f_typelist[0];
  open_file(x);
  return x;
}

void obfile_free(t_obfile *x) { close_file(x); }

// Registers a method whose last parameter is the result atom; open and close, which answer
// nothing, are registered directly.
template <typename F>
void add_result(t_class *c, F *fn, const char *name) {
  class_addmethod(c, as_method(fn), name, ATOM_VARIABLE_RESULT, 0);
}

}  // namespace

extern "C" void obfile_initclass(void) {
  static std::once_flag once;
  // Later calls return without registering the class again.
  std::call_once(once, [] {
    // Filled before the class exists, so no object can read characters from an empty table.
    for (int i = 0; i < 256; i++) {
      char c[2] = {(char)i, 0};
      s_chars[i] = gensym(c);
    }
    syms();
    t_class *c = class_new("obfile", as_method(obfile_new), as_method(obfile_free), sizeof(t_obfile), nullptr,
                           ATOM_VARIABLE, 0);
    if (!c) return;
    class_obexoffset_set(c, (long)offsetof(t_obfile, f_obex));
    class_addmethod(c, as_method(m_open), "open", ATOM_VARIABLE, 0);
    class_addmethod(c, as_method(m_close), "close", 0);
    add_result(c, m_readbytes, "readbytes");
    add_result(c, m_writebytes, "writebytes");
    add_result(c, m_readchars, "readchars");
    add_result(c, m_writechars, "writechars");
    add_result(c, m_readstring, "readstring");
    add_result(c, m_writestring, "writestring");
    add_result(c, m_readline, "readline");
    add_result(c, m_writeline, "writeline");
    add_result(c, m_readvalues<int16_t>, "readint16");
    add_result(c, m_readvalues<int32_t>, "readint32");
    add_result(c, m_writevalues<int16_t>, "writeint16");
    add_result(c, m_writevalues<int32_t>, "writeint32");
    add_result(c, m_readvalues<float>, "readfloat32");
    add_result(c, m_readvalues<double>, "readfloat64");
    add_result(c, m_writevalues<float>, "writefloat32");
    add_result(c, m_writevalues<double>, "writefloat64");
    t_symbol *sym = gensym("symbol"), *lng = gensym("long");
    class_addattr(c, attr_offset_new("filename", sym, 0, nullptr, nullptr, offsetof(t_obfile, f_filename)));
    class_addattr(c, attr_offset_new("foldername", sym, ATTR_NOSET, as_method(get_foldername), nullptr,
                                     offsetof(t_obfile, f_path)));
    // The stored field is a file handle and not a number, so position and eof work only through
    // their own getter and setter; the same offset serves both.
    class_addattr(c, attr_offset_new("position", lng, 0, as_method(get_position), as_method(set_position),
                                     offsetof(t_obfile, f_file)));
    class_addattr(c, attr_offset_new("eof", lng, 0, as_method(get_eof), as_method(set_eof),
                                     offsetof(t_obfile, f_file)));
    class_addattr(c, attr_offset_new("isopen", lng, ATTR_NOSET, nullptr, nullptr, offsetof(t_obfile, f_isopen)));
    class_addattr(c, attr_offset_new("access", sym, 0, nullptr, as_method(set_access), offsetof(t_obfile, f_access)));
    class_addattr(c, attr_offset_new("byteorder", sym, 0, nullptr, as_method(set_byteorder),
                                     offsetof(t_obfile, f_byteorder)));
    class_addattr(c, attr_offset_new("linebreak", sym, 0, nullptr, as_method(set_linebreak),
                                     offsetof(t_obfile, f_linebreak)));
    class_addattr(c, attr_offset_new("filetype", sym, 0, nullptr, nullptr, offsetof(t_obfile, f_filetype)));
    class_addattr(c, attr_offset_array_new("typelist", sym, OBFILE_MAXTYPES, 0, nullptr, nullptr,
                                           offsetof(t_obfile, f_typecount), offsetof(t_obfile, f_typelist)));
    class_register(gensym("nobox"), c);
    s_class = c;
  });
}
