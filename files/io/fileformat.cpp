/* The format registry and its sniffers.  Both lists are made once and
   never freed; they are filled at start-up and by main-thread messages
   and read from the main thread, so they take no lock.  At most one
   sniffer per type: the first installed wins. */
#include "zek/zek.h"
#include "zek/zek_fileformat.h"
#include "files/io/fileops_private.h"
#include "files/paths/pathname_private.h"
#include "kernel/text/ascii_lower.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>


namespace {
// Maps file name suffixes to four-character types and recognises types from a file's leading
// bytes, all through one registry of suffix entries and sniffers. Look-ups by suffix take the
// entry registered first, so the order of registration decides the answer. The combined look-up
// tries a package, then a plain folder, then the suffix, and reads content only when sniffing is
// asked for and the suffix is absent, unknown or shared by several types. make_registry must run
// before add_format or install, which use the registry pointer without testing it.
constexpr long MAX_AMBIGUOUS = 16;

// One pairing of suffix and type. The pair is unique, ignoring the suffix's case, but a suffix may
// stand in several entries, as ".pat" does for zekb and TEXT.
struct Filemap {
  t_symbol *suffix;
  t_fourcc type;
  // Nonzero makes fileformat_subok refuse the suffix, so fileformat_stripsuffix takes ".pat" off a
  // name but leaves ".help" on.
  long nosub;
  t_symbol *description;
  // Set on every entry that shares its suffix with another; it tells the combined look-up that the
  // suffix alone does not settle the type.
  short ambiguous;
};

struct Sniffer {
  t_fourcc type;
  // The bytes wanted before the test runs. A shorter file is still tested, with the smaller number
  // passed as the count.
  long count;
  t_sniffer_test test;
  std::vector<unsigned short> pattern;
};

struct Registry {
  std::vector<Filemap> formats;
  std::vector<Sniffer> sniffers;
  /* every file look-up asks for suffixes and types, many times each:
     entries are only ever appended, so indices stay good */
  std::unordered_map<std::string, size_t> first_of_suffix; /* folded as strcasecmp folds */
  // Positions in formats, in registration order. Positions are kept, not pointers, because
  // appending can move the vector's storage.
  std::unordered_map<t_fourcc, std::vector<size_t>> of_type;
};

Registry *g_registry; /* null until made */

t_symbol *empty_sym() { return gensym(""); }

// The answer points into the formats vector, so it must not be held across a registration. The
// suffix includes its dot and may be in either case; null, empty and unknown suffixes give null.
const Filemap *first_format(const char *suffix) {
  if (!g_registry || !suffix || !*suffix) return nullptr;
  auto it = g_registry->first_of_suffix.find(zek::ascii_lower(suffix));
  return it == g_registry->first_of_suffix.end() ? nullptr : &g_registry->formats[it->second];
}

void add_format(t_symbol *suffix, t_fourcc type, long nosub, t_symbol *desc, t_symbol *kind) {
  if (!suffix) return;
  /* a new suffix is a new name to look for */
  locate_forget();
  if (!desc) desc = empty_sym();
  bool replaced = false;
  for (Filemap &m : g_registry->formats)
    if (m.type == type && !strcasecmp(m.suffix->s_name, suffix->s_name)) {
      // Registering a known pair again changes its description alone: the old nosub and the
      // entry's position stay, and a null description becomes the empty symbol.
      m.description = desc;
      replaced = true;
      break;
    }
  if (!replaced) {
    g_registry->formats.push_back({suffix, type, nosub, desc, 0});
    size_t at = g_registry->formats.size() - 1;
    // emplace leaves an existing key as it is, so the first type registered for a suffix remains
    // its answer: ".pat" stays zekb after TEXT is added.
    g_registry->first_of_suffix.emplace(zek::ascii_lower(suffix->s_name), at);
    g_registry->of_type[type].push_back(at);
  }
  // Gathered only after the append, since push_back may move the entries and leave earlier
  // pointers dangling.
  std::vector<Filemap *> same;
  for (Filemap &m : g_registry->formats)
    if (!strcasecmp(m.suffix->s_name, suffix->s_name)) same.push_back(&m);
  if (same.size() > 1)
    for (Filemap *m : same) m->ambiguous = 1; /* never cleared */
  // This runs for a replaced pair too, so a later registration can supply a kind that the first
  // one lacked.
  if (kind && kind != empty_sym()) filekind_add(kind, suffix, type, desc);
}

void install(t_fourcc type, t_sniffer_test test, long count, const unsigned short *pattern) {
  for (const Sniffer &s : g_registry->sniffers)
    if (s.type == type) return;
  Sniffer s{type, count, test, {}};
  // The pattern is copied, so the caller's array need not outlive the call; install_pattern
  // depends on this, as it passes a local vector.
  if (pattern && count > 0) s.pattern.assign(pattern, pattern + count);
  g_registry->sniffers.push_back(std::move(s));
}

// An empty file passes, since no byte speaks against it. The bytes must be unsigned here: isprint
// and isspace are undefined for negative values other than EOF.
long text_test(t_filehandle, const unsigned char *data, long, long count, long, const unsigned short *) {
  for (long i = 0; i < count; i++)
    if (!isprint(data[i]) && !isspace(data[i])) return 0;
  return 1;
}

long zekb_test(t_filehandle, const unsigned char *data, long, long count, long, const unsigned short *) {
  return count >= 2 && (data[0] == 2 || data[0] == 3) && data[1] == 0;
}

// A question mark becomes a wildcard, so this form cannot ask for a literal one. The cast to
// unsigned char keeps bytes above 127 from being sign-extended, which would stop them matching the
// file's bytes.
std::vector<unsigned short> pattern_of(const char *text, size_t len) {
  std::vector<unsigned short> p;
  for (size_t i = 0; i < len; i++) p.push_back(text[i] == '?' ? (unsigned short)SNIFF_ANY : (unsigned char)text[i]);
  return p;
}

void install_pattern(t_fourcc type, const char *text) {
  std::vector<unsigned short> p = pattern_of(text, std::strlen(text));
  install(type, fileformat_patterntest, (long)p.size(), p.data());
}

// The built-in entries go in through add_format and install, not the public functions: those call
// make_registry again, and re-entering call_once on the same flag from inside it would deadlock.
void make_registry() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_registry = new Registry;
    struct Builtin {
      const char *suffix, *type;
      long nosub;
      const char *desc, *kind;
    };
    // The order matters where a suffix appears twice: ".pat" and ".help" answer zekb by suffix
    // alone, and TEXT only when sniffing picks it.
    static const Builtin builtins[] = {
        {".txt", "TEXT", 0, nullptr, "textfile"},
        {".qzo", "iLaX", 0, nullptr, "object"},
        {".app", "APPL", 0, "Application", "application"},
        {".pat", "zekb", 0, nullptr, "patcher"},
        {".qzb", "zekb", 0, nullptr, "patcher"},
        {".pat", "TEXT", 0, nullptr, "patcher"},
        {".qzf", "qz@c", 0, "Collective", "collective"},
        {".help", "zekb", 1, nullptr, "helpfile"},
        {".help", "TEXT", 1, nullptr, "helpfile"},
        {".zekpat", "JSON", 0, "Zek 5 patcher", "patcher"},
        {".zekhelp", "JSON", 1, "Zek 5 help file", "helpfile"},
    };
    for (const Builtin &b : builtins) {
      t_fourcc type;
      fileformat_symtofiletype(gensym(b.type), &type);
      add_format(gensym(b.suffix), type, b.nosub, b.desc ? gensym(b.desc) : nullptr, gensym(b.kind));
    }
    // Without a type list, sniffers are tried in this order, so a file whose first 16 bytes are
    // all printable or white space is answered as text before any pattern is compared.
    install(FILETYPE_TEXT, text_test, 16, nullptr);
    install(FILETYPE_ZEKB, zekb_test, 16, nullptr);
    install_pattern(FILETYPE_COLLECTIVE, "qz@c");
    // The four wildcards step over the chunk size, and the pattern stops after "AIF" so that both
    // AIFF and AIFC forms match.
    install_pattern(ZEK_FOURCC('A', 'I', 'F', 'F'), "FORM????AIF");
    install_pattern(ZEK_FOURCC('N', 'x', 'T', 'S'), ".snd");
    install_pattern(ZEK_FOURCC('W', 'A', 'V', 'E'), "RIFF????WAVE");
    install_pattern(ZEK_FOURCC('M', 'i', 'd', 'i'), "MThd");
    install_pattern(ZEK_FOURCC('G', 'I', 'F', 'f'), "GIF");
    /* the JPEG start-of-image and marker bytes, padded to ten */
    static const unsigned short jpeg[10] = {0xFF, 0xD8, 0xFF, SNIFF_ANY, SNIFF_ANY,
                                            SNIFF_ANY, SNIFF_ANY, SNIFF_ANY, SNIFF_ANY, SNIFF_ANY};
    install(ZEK_FOURCC('J', 'P', 'E', 'G'), fileformat_patterntest, 10, jpeg);
    install_pattern(ZEK_FOURCC('M', 'o', 'o', 'V'), "????moov");
  });
}

/* The bytes a run of sniffers looks at: loaded on demand from the file,
   or copied once from a caller's block. */
struct SniffContext {
  // The name and id are read only when a file has to be opened; a context over a memory block
  // leaves them unset.
  const char *name;
  short id;
  unsigned char data[SNIFF_MAXBYTES];
  long loaded = 0;
  t_filehandle f = nullptr;
  // The full length of the file or block, handed to the tests; it can be larger than the number of
  // bytes loaded.
  long length = 0;
  bool from_memory = false;
  bool failed = false;

  ~SniffContext() {
    if (f) sysfile_close(f);
  }

  /* false when the file cannot be opened: the search ends */
  bool want(long count) {
    // The limit keeps the reads below within the data array, whatever count a sniffer was
    // installed with.
    if (count > SNIFF_MAXBYTES) count = SNIFF_MAXBYTES;
    if (from_memory) return true;
    if (!f) {
      /* only a regular file: a folder may list pipes, sockets and devices */
      if (failed || path_openregularfile(name, id, &f)) {
        f = nullptr;
        failed = true;
        return false;
      }
      // If the length cannot be had it counts as 0, so nothing is loaded and the tests run on an
      // empty block.
      if (sysfile_geteof(f, &length)) length = 0;
      // Reads no more than this sniffer asks for: with a count of 16, a 10-byte file gives 10
      // bytes and a long file gives 16.
      long n = count < length ? count : length;
      sysfile_setpos(f, SYSFILE_FROMSTART, 0);
      sysfile_read(f, &n, data);
      loaded = n > 0 ? n : 0;
    } else if (loaded < count && length >= count) {
      // A later sniffer wants more than is loaded, so only the difference is read, behind what is
      // there: with 4 bytes loaded and a count of 16, 12 bytes are read from offset 4.
      long n = count - loaded;
      sysfile_setpos(f, SYSFILE_FROMSTART, loaded);
      sysfile_read(f, &n, data + loaded);
      if (n > 0) loaded += n;
    }
    return true;
  }

  bool run(const Sniffer &s) {
    long count = s.count > (long)SNIFF_MAXBYTES ? (long)SNIFF_MAXBYTES : s.count;
    // A test sees at most its own count even if an earlier sniffer loaded more, which keeps
    // fileformat_patterntest from indexing past the end of its pattern.
    long present = loaded < count ? loaded : count;
    return s.test(f, data, 0, present, length, s.pattern.empty() ? nullptr : s.pattern.data()) != 0;
  }
};

// With a type list, the order of the list decides which match wins, since the types form the outer
// loop; without one, the order of installation does. A file that cannot be opened ends the search
// at once, as no other sniffer could read it either.
long sniff_with(SniffContext &ctx, t_fourcc *type, const t_fourcc *types, long count) {
  if (!g_registry) return 0;
  auto try_one = [&](const Sniffer &s) -> int { /* 1 match, 0 no, -1 stop */
    if (!ctx.want(s.count)) return -1;
    return ctx.run(s) ? 1 : 0;
  };
  if (!types || count <= 0) {
    for (const Sniffer &s : g_registry->sniffers) {
      int r = try_one(s);
      if (r < 0) return 0;
      if (r) {
        *type = s.type;
        return 1;
      }
    }
    return 0;
  }
  for (long i = 0; i < count; i++)
    for (const Sniffer &s : g_registry->sniffers) {
      if (s.type != types[i]) continue;
      int r = try_one(s);
      if (r < 0) return 0;
      if (r) {
        *type = s.type;
        return 1;
      }
    }
  return 0;
}

// Looks at every entry, where first_format sees only the first of a suffix, so ".pat" holds for
// TEXT as well as zekb. The suffix includes its dot, and the registry must exist.
bool registered_for(const std::string &suffix, t_fourcc type) {
  for (const Filemap &m : g_registry->formats)
    if (m.type == type && !strcasecmp(m.suffix->s_name, suffix.c_str())) return true;
  return false;
}
}  // namespace

extern "C" void fileformat_init(void) { make_registry(); }

extern "C" void fileformat_add(t_symbol *suffix, t_symbol *type, long nosub, t_symbol *desc, t_symbol *kind) {
  if (!suffix || !type) return;
  // Made first, so that the built-in entries come before any added one and stay the first answer
  // for their suffixes.
  make_registry();
  t_fourcc code;
  fileformat_symtofiletype(type, &code);
  add_format(suffix, code, nosub, desc, kind);
}

extern "C" void fileformat_installsniffer(t_fourcc type, t_sniffer_test test, long count,
                                          const unsigned short *pattern) {
  if (!test || count < 0) return;
  // The built-in sniffers go in before this one, so a sniffer for a type they cover, such as text,
  // is ignored.
  make_registry();
  install(type, test, count, pattern);
}

extern "C" long fileformat_patterntest(t_filehandle, const unsigned char *data, long, long count, long,
                                       const unsigned short *pattern) {
  if (!pattern) return 0;
  for (long i = 0; i < count; i++)
    if (pattern[i] != SNIFF_ANY && pattern[i] != data[i]) return 0;
  return 1;
}

// The message holds suffix, type, nosub, description and kind, in that order; the first two must
// be symbols, the rest may be left out. A missing kind becomes the empty symbol, which add_format
// takes as no kind.
extern "C" void fileformat_message(long ac, t_atom *av) {
  if (ac < 2 || !av || av[0].a_type != ATOM_SYMBOL || av[1].a_type != ATOM_SYMBOL) return;
  long nosub = ac > 2 ? atom_getlong(&av[2]) : 0;
  t_symbol *desc = ac > 3 && av[3].a_type == ATOM_SYMBOL ? av[3].a_w.w_sym : nullptr;
  t_symbol *kind = ac > 4 && av[4].a_type == ATOM_SYMBOL ? av[4].a_w.w_sym : empty_sym();
  fileformat_add(av[0].a_w.w_sym, av[1].a_w.w_sym, nosub, desc, kind);
}

extern "C" void fileformat_definesniffer(long ac, t_atom *av) {
  if (ac < 1 || !av || av[0].a_type != ATOM_SYMBOL) return;
  t_fourcc type;
  fileformat_symtofiletype(av[0].a_w.w_sym, &type);
  std::vector<unsigned short> pattern;
  for (long i = 1; i < ac; i++) {
    const t_atom &a = av[i];
    if (a.a_type == ATOM_SYMBOL) {
      // Only the first character of each symbol counts, so a pattern is written one symbol a byte.
      // The wildcard here is an asterisk, not the question mark of the built-in patterns.
      char c = a.a_w.w_sym->s_name[0];
      pattern.push_back(c == '*' ? (unsigned short)SNIFF_ANY : (unsigned char)c);
    } else if (a.a_type == ATOM_LONG) {
      // A number stands for a byte value. Above 255 it can equal no byte of the file, so unless it
      // is SNIFF_ANY that position never matches.
      pattern.push_back((unsigned short)a.a_w.w_long);
    } else {
      pattern.push_back(SNIFF_ANY);
    }
  }
  // A message with the type alone installs an empty pattern; run then passes null for it, and the
  // pattern test answers no.
  fileformat_installsniffer(type, fileformat_patterntest, (long)pattern.size(), pattern.data());
}

extern "C" void fileformat_printlist(void) {
  if (!g_registry) return;
  for (const Filemap &m : g_registry->formats) {
    char t[5];
    fileformat_typetostring(m.type, t);
    post("%s -> %s, nosub %ld, ambiguous %d", m.suffix->s_name, t, m.nosub, m.ambiguous);
  }
}

// Short names are padded with spaces, so "GIF" becomes the three letters and a space; characters
// after the fourth are ignored, and a null symbol gives four spaces.
extern "C" void fileformat_symtofiletype(t_symbol *s, t_fourcc *type) {
  if (!type) return;
  char c[4] = {' ', ' ', ' ', ' '};
  const char *name = s ? s->s_name : "";
  for (int i = 0; i < 4 && name[i]; i++) c[i] = name[i];
  *type = ZEK_FOURCC(c[0], c[1], c[2], c[3]);
}

// Writes the highest byte first, shifting by 24, 16, 8 and 0. The buffer needs five bytes, one for
// the closing zero.
extern "C" void fileformat_typetostring(t_fourcc type, char *buf) {
  if (!buf) return;
  for (int i = 0; i < 4; i++) buf[i] = (char)(type >> (24 - 8 * i));
  buf[4] = 0;
}

extern "C" void fileformat_filetypetosym(t_fourcc type, t_symbol **s) {
  if (!s) return;
  char buf[5];
  fileformat_typetostring(type, buf);
  // Takes off the padding that fileformat_symtofiletype adds. The loop stops at the first other
  // character from the end, so inner spaces stay.
  for (int i = 3; i >= 0 && buf[i] == ' '; i--) buf[i] = 0;
  *s = gensym(buf);
}

// The suffix keeps its dot and its case: "a.b.TXT" gives ".TXT". The output must have room for the
// whole name, because a name that starts with its only dot is copied entire.
extern "C" void fileformat_suffix(const char *name, char *out) {
  if (!out) return;
  const char *dot = name ? std::strrchr(name, '.') : nullptr;
  std::strcpy(out, dot ? dot : "");
}

// Gives the last two parts together: "a.b.xml" gives ".b.xml", and a name with a single dot gives
// an empty string.
extern "C" void fileformat_suffix2(const char *name, char *out) {
  if (!out) return;
  out[0] = 0;
  if (!name) return;
  const char *last = std::strrchr(name, '.');
  if (!last) return;
  for (const char *p = last - 1; p >= name; p--)
    if (*p == '.') {
      std::strcpy(out, p);
      return;
    }
}

extern "C" long fileformat_type(const char *name, t_fourcc *type) {
  char suffix[ZEK_FILENAME_CHARS];
  if (!g_registry || !name || !type || std::strlen(name) >= sizeof suffix) return 0;
  fileformat_suffix(name, suffix);
  if (!suffix[0]) return 0;
  const Filemap *m = first_format(suffix);
  if (!m) return 0;
  *type = m->type;
  return 1;
}

extern "C" t_fourcc fileformat_suffixtotype(t_symbol *suffix) {
  const Filemap *m = suffix ? first_format(suffix->s_name) : nullptr;
  return m ? m->type : 0;
}

// Null means the suffix is unknown; a known suffix registered without a description answers the
// empty symbol instead.
extern "C" t_symbol *fileformat_suffixtodesc(t_symbol *suffix) {
  const Filemap *m = suffix ? first_format(suffix->s_name) : nullptr;
  return m ? m->description : nullptr;
}

extern "C" long fileformat_subok(t_symbol *suffix) {
  const Filemap *m = suffix ? first_format(suffix->s_name) : nullptr;
  return m && m->nosub == 0;
}

// The arrays belong to the caller and need room for every suffix of the type; count is written,
// never read as a limit. Either array may be null, so a first call can fetch the number alone.
extern "C" void fileformat_typetosuffix_description(t_fourcc type, t_symbol **suffixes, t_symbol **descs,
                                                     long *count) {
  long n = 0;
  if (g_registry) {
    auto it = g_registry->of_type.find(type);
    if (it != g_registry->of_type.end())
      for (size_t at : it->second) {
        const Filemap &m = g_registry->formats[at];
        if (suffixes) suffixes[n] = m.suffix;
        if (descs) descs[n] = m.description;
        n++;
      }
  }
  if (count) *count = n;
}

extern "C" void fileformat_typetosuffix(t_fourcc type, t_symbol **suffixes, long *count) {
  fileformat_typetosuffix_description(type, suffixes, nullptr, count);
}

extern "C" long fileformat_match(const char *name, const t_fourcc *types, long count, char *stripped,
                                 t_fourcc *type) {
  if (!name) return 0;
  const char *dot = std::strrchr(name, '.');
  if (dot == name) dot = nullptr; /* a leading dot names a hidden file, not a suffix */
  // The stripped name is written before any look-up, so the caller gets it even when the suffix is
  // unknown and the answer is 0. It needs room for the name and its closing zero.
  if (stripped) {
    size_t n = dot ? (size_t)(dot - name) : std::strlen(name);
    std::memcpy(stripped, name, n);
    stripped[n] = 0;
  }
  if (!dot) return 0;
  const Filemap *m = first_format(dot);
  if (!m || !types) return 0;
  for (long i = count - 1; i >= 0; i--)
    if (types[i] == m->type) {
      if (type) *type = m->type;
      return 1;
    }
  return 0;
}

extern "C" long fileformat_suffixcouldmap(const char *name, t_fourcc type) {
  char suffix[ZEK_FILENAME_CHARS];
  if (!name || std::strlen(name) >= sizeof suffix) return 0;
  fileformat_suffix(name, suffix);
  // A name without a suffix says nothing against any type, so it could map to each of them.
  if (!suffix[0]) return 1;
  return g_registry && registered_for(suffix, type);
}

extern "C" void fileformat_typesuffix(const char *name, char *out, const t_fourcc *types, long count) {
  if (!out) return;
  out[0] = 0;
  char suffix[ZEK_FILENAME_CHARS];
  if (!name || !g_registry || !types || std::strlen(name) >= sizeof suffix) return;
  fileformat_suffix(name, suffix);
  // Ends the loop after the second round. With ".xml" registered for a listed type, "a.b.xml" goes
  // on to ".b.xml", which is then either answered or, if not listed, leaves the output empty.
  bool two_part = false;
  while (suffix[0]) {
    std::string low = zek::ascii_lower(suffix);
    bool listed = false;
    for (long i = 0; i < count && !listed; i++) listed = registered_for(low, types[i]);
    if (!listed) return;
    if (two_part || low != ".xml") {
      std::strcpy(out, low.c_str());
      return;
    }
    /* ".xml" answers for itself only when the name has no two-part suffix */
    fileformat_suffix2(name, suffix);
    if (!suffix[0]) {
      std::strcpy(out, ".xml");
      return;
    }
    two_part = true;
  }
}

extern "C" void fileformat_stripsuffixnosub(char *name, t_fourcc *types, long count, long striphelp) {
  if (!name || count <= 0) return;
  char suffix[ZEK_FILENAME_CHARS];
  fileformat_typesuffix(name, suffix, types, count);
  if (!suffix[0]) return;
  if (!striphelp && !fileformat_subok(gensym(suffix))) return;
  // The suffix found is in lower case but as long as the one on the name, so cutting by length
  // works for "Song.PAT" too.
  name[std::strlen(name) - std::strlen(suffix)] = 0;
}

extern "C" void fileformat_stripsuffix(char *name, t_fourcc *types, long count) {
  fileformat_stripsuffixnosub(name, types, count, 0);
}

extern "C" long fileformat_strcmp(const char *a, const char *b, const t_fourcc *types, long count) {
  if (!a || !b) return a ? 1 : (b ? -1 : 0);
  int r = std::strcmp(a, b);
  if (!r || !types || count <= 0) return r;
  // Only the first name is stripped, and on a copy, so the caller's string stays whole. Stripping
  // writes a zero into the buffer without changing the string's size, hence the comparison through
  // c_str.
  std::string copy = a;
  std::vector<t_fourcc> list(types, types + count);
  fileformat_stripsuffix(copy.data(), list.data(), count);
  return std::strcmp(copy.c_str(), b);
}

extern "C" long fileformat_sniff(const char *name, short id, t_fourcc *type, const t_fourcc *types, long count) {
  if (!name || !type) return 0;
  SniffContext ctx;
  ctx.name = name;
  ctx.id = id;
  return sniff_with(ctx, type, types, count);
}

extern "C" long fileformat_sniffdata(const void *data, long length, t_fourcc *type, const t_fourcc *types,
                                     long count) {
  if (!type || length < 0 || (!data && length)) return 0;
  SniffContext ctx;
  ctx.from_memory = true;
  ctx.length = length;
  // Only the leading bytes are copied, while length keeps the block's full size for the tests.
  // They get a null file handle, as there is no file.
  ctx.loaded = length < (long)SNIFF_MAXBYTES ? length : (long)SNIFF_MAXBYTES;
  if (ctx.loaded) std::memcpy(ctx.data, data, (size_t)ctx.loaded);
  return sniff_with(ctx, type, types, count);
}

/* Applications and plug-in bundles are folders shown as files. */
extern "C" long fileformat_typeisfolder(t_fourcc type) {
  return type == FILETYPE_APPL || type == FILETYPE_EXTERN || type == FILETYPE_EXTERN_FAT;
}

extern "C" long fileformat_ispackage(const t_fsref *ref, char *extension, t_fourcc *type) {
  if (type) *type = 0;
  if (extension) extension[0] = 0;
  if (!ref || !fsref_isfolder(ref)) return 0;
  return fileformat_folderispackage(ref, extension, type);
}

// Expects a reference already known to be a folder, and goes by its name alone. Only the last path
// component is searched, so a dot in a folder further up does not count.
long fileformat_folderispackage(const t_fsref *ref, char *extension, t_fourcc *type) {
  if (type) *type = 0;
  if (extension) extension[0] = 0;
  const char *slash = std::strrchr(ref->fr_path, '/');
  const char *leaf = slash ? slash + 1 : ref->fr_path;
  const char *dot = std::strrchr(leaf, '.');
  if (!dot || dot == leaf) return 0;
  const Filemap *m = first_format(dot);
  if (!m || !fileformat_typeisfolder(m->type)) return 0;
  if (extension && std::strlen(dot + 1) < ZEK_FILENAME_CHARS) std::strcpy(extension, dot + 1);
  if (type) *type = m->type;
  return 1;
}

extern "C" long fileformat_ispkg(const char *name, short id, char *suffix, t_fourcc *type) {
  t_fsref ref;
  char ext[ZEK_FILENAME_CHARS];
  if (type) *type = 0;
  if (suffix) suffix[0] = 0;
  if (!name || path_tofsref(id, name, &ref)) return 0;
  long pkg = fileformat_ispackage(&ref, ext, type);
  // Puts back the dot that the extension lacks, "app" becoming ".app". The suffix buffer must hold
  // 256 bytes: the dot, up to 254 characters and the closing zero.
  if (pkg && suffix && ext[0]) snprintf(suffix, 256, ".%.254s", ext);
  return pkg;
}

extern "C" long fileformat_specispkg(const t_fsspec *spec) {
  if (!spec) return 0;
  char name[256];
  // The name is stored with its length in the first byte and no closing zero, so at most 255
  // characters are copied and the zero is added after them.
  std::memcpy(name, spec->name + 1, spec->name[0]);
  name[spec->name[0]] = 0;
  t_fourcc type;
  return fileformat_ispkg(name, (short)spec->parID, nullptr, &type);
}

extern "C" long fileformat_filetype_foldertest(const char *name, short id, t_fourcc *type, const t_fourcc *types,
                                               long count, long sniff, long foldertest) {
  if (!g_registry || !name || !type) return 0;
  char suffix[ZEK_FILENAME_CHARS];
  if (std::strlen(name) >= sizeof suffix) return 0;
  t_fourcc itemtype = 0;
  bool package = false;
  // Without the folder test the name is taken as a file's, so a folder is judged by its suffix
  // like any other item.
  if (foldertest) {
    package = fileformat_ispkg(name, id, suffix, &itemtype) != 0;
    if (!package) {
      if (path_namesfolder(id, name, 0)) {
        *type = FILETYPE_FOLDER;
        return 1;
      }
      fileformat_suffix(name, suffix);
    }
  } else {
    fileformat_suffix(name, suffix);
  }
  if (!suffix[0]) return sniff && !package ? fileformat_sniff(name, id, type, types, count) : 0;
  std::string low = zek::ascii_lower(suffix);
  const Filemap *m = first_format(low.c_str());
  if (!m) {
    // Unless the contents are sniffed, an unregistered suffix still answers 1, with type 0 for
    // anything but a package; callers must look at the type as well as the answer.
    if (sniff && !package) return fileformat_sniff(name, id, type, types, count);
    *type = itemtype;
    return 1;
  }
  if (sniff && !package && m->ambiguous) {
    // Sniffs only for the types that share the suffix, not the caller's list: for ".pat" these are
    // zekb and TEXT, in that order. If none matches, the first registered type stands.
    t_fourcc list[MAX_AMBIGUOUS];
    long n = 0;
    for (const Filemap &f : g_registry->formats)
      if (n < MAX_AMBIGUOUS && !strcasecmp(f.suffix->s_name, low.c_str())) list[n++] = f.type;
    if (fileformat_sniff(name, id, type, list, n)) return 1;
  }
  *type = m->type;
  return 1;
}

extern "C" long fileformat_filetype(const char *name, short id, t_fourcc *type, const t_fourcc *types, long count,
                                    long sniff) {
  return fileformat_filetype_foldertest(name, id, type, types, count, sniff, 1);
}
