/* Legacy font information: a built-in table of legacy font numbers and
   names (made once, then only read), size scaling, and conversion of
   legacy text to UTF-8 over iconv. */
#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <iconv.h>
#include <mutex>
#include <string>
#include <unordered_map>

#include "zek/zek.h"

namespace {

/* Status codes of text conversion: fallback characters were used, and
   an encoding that has no converter. */
constexpr long STATUS_FALLBACK_USED = -8783;
constexpr long STATUS_UNSUPPORTED = -8738;

// The name is set to ps_nothing, not null, when a record is added without one, so fontinfo_getname
// can test it with a plain pointer comparison. The number is held as 32 bits although the
// functions that add and return it use short.
struct FontRecord {
  t_symbol *name;
  int32_t number;
  int32_t reserved[3];
};

// Both ends are inclusive: {5, 9, ...} gives five records, {2, 2, ...} gives one.
struct FontRange {
  int first, last;
  const char *name;
};

// Order matters where a name occurs more than once, because add_record lets the later entry win
// the name lookup. "Arial" covers many numbers and ends at 139, "Wingdings" at 24, and "Arial
// Black" moves from 148 to 12077 on the last row.
const FontRange kBuiltIn[] = {
    {0, 1, "Arial"},
    {2, 2, "Times New Roman"},
    {3, 3, "Arial"},
    {4, 4, "Courier New"},
    {5, 9, "Times New Roman"},
    {10, 10, "Arial"},
    {11, 11, "Wingdings"},
    {12, 12, "Baskerville Old Face"},
    {13, 19, "Arial"},
    {20, 20, "Times New Roman"},
    {21, 21, "Arial"},
    {22, 22, "Courier New"},
    {23, 23, "Symbol"},
    {24, 24, "Wingdings"},
    {25, 127, "Arial"},
    {128, 128, "MS Serif"},
    {129, 129, "Baskerville Old Face"},
    {130, 130, "MS Serif"},
    {131, 133, "MS Sans Serif"},
    {134, 134, "Courier"},
    {135, 135, "Modern"},
    {136, 136, "Roman"},
    {137, 137, "Script"},
    {138, 138, "Terminal"},
    {139, 139, "Arial"},
    {140, 140, "Times New Roman"},
    {141, 141, "Courier New"},
    {142, 142, "@Arial Unicode MS"},
    {143, 143, "@MS Mincho"},
    {144, 144, "ADMUI3Lg"},
    {145, 145, "ADMUI3Sm"},
    {146, 146, "Agency FB"},
    {147, 147, "Algerian"},
    {148, 148, "Arial Black"},
    {149, 149, "Arial Narrow"},
    {150, 150, "Arial Rounded MT Bold"},
    {151, 151, "Arial Unicode MS"},
    {152, 152, "Baskerville Old Face"},
    {153, 153, "Bauhaus 93"},
    {154, 154, "Bell MT"},
    {155, 155, "Berlin Sans FB"},
    {156, 156, "Berlin Sans FB Demi"},
    {157, 157, "Bernard MT Condensed"},
    {158, 158, "Blackadder ITC"},
    {159, 159, "Bodoni MT"},
    {160, 160, "Bodoni MT Black"},
    {161, 161, "Bodoni MT Condensed"},
    {162, 162, "Bodoni MT Poster Compressed"},
    {163, 163, "Book Antiqua"},
    {164, 164, "Bookman Old Style"},
    {165, 165, "Bookshelf Symbol 7"},
    {166, 166, "Bradley Hand ITC"},
    {167, 167, "Britannic Bold"},
    {168, 168, "Broadway"},
    {169, 169, "Brush Script MT"},
    {170, 170, "Calibri"},
    {171, 171, "Californian FB"},
    {172, 172, "Calisto MT"},
    {173, 173, "Cambria"},
    {174, 174, "Cambria Math"},
    {175, 175, "Candara"},
    {176, 176, "Castellar"},
    {177, 177, "Centaur"},
    {178, 178, "Century"},
    {179, 179, "Century Gothic"},
    {180, 180, "Century Schoolbook"},
    {181, 181, "Chiller"},
    {182, 182, "Colonna MT"},
    {183, 183, "Comic Sans MS"},
    {184, 184, "Consolas"},
    {185, 185, "Constantia"},
    {186, 186, "Cooper Black"},
    {187, 187, "Copperplate Gothic Bold"},
    {188, 188, "Copperplate Gothic Light"},
    {189, 189, "Corbel"},
    {190, 190, "Curlz MT"},
    {191, 191, "Edwardian Script ITC"},
    {192, 192, "Elephant"},
    {193, 193, "Engravers MT"},
    {194, 194, "Eras Bold ITC"},
    {195, 195, "Eras Demi ITC"},
    {196, 196, "Eras Light ITC"},
    {197, 197, "Eras Medium ITC"},
    {198, 198, "Estrangelo Edessa"},
    {199, 199, "Felix Titling"},
    {200, 200, "Fixedsys"},
    {201, 201, "Footlight MT Light"},
    {202, 202, "Forte"},
    {203, 203, "Franklin Gothic Book"},
    {204, 204, "Franklin Gothic Demi"},
    {205, 205, "Franklin Gothic Demi Cond"},
    {206, 206, "Franklin Gothic Heavy"},
    {207, 207, "Franklin Gothic Medium"},
    {208, 208, "Franklin Gothic Medium Cond"},
    {209, 209, "Freestyle Script"},
    {210, 210, "French Script MT"},
    {211, 211, "Garamond"},
    {212, 212, "Gautami"},
    {213, 213, "Georgia"},
    {214, 214, "Gigi"},
    {215, 215, "Gill Sans MT"},
    {216, 216, "Gill Sans MT Condensed"},
    {217, 217, "Gill Sans MT Ext Condensed Bold"},
    {218, 218, "Gill Sans Ultra Bold"},
    {219, 219, "Gill Sans Ultra Bold Condensed"},
    {220, 220, "Gloucester MT Extra Condensed"},
    {221, 221, "Goudy Old Style"},
    {222, 222, "Goudy Stout"},
    {223, 223, "Haettenschweiler"},
    {224, 224, "Harlow Solid Italic"},
    {225, 225, "Harrington"},
    {226, 226, "High Tower Text"},
    {227, 227, "Impact"},
    {228, 228, "Imprint MT Shadow"},
    {229, 229, "Informal Roman"},
    {230, 230, "Jokerman"},
    {231, 231, "Juice ITC"},
    {232, 232, "Kartika"},
    {233, 233, "Kristen ITC"},
    {234, 234, "Kunstler Script"},
    {235, 235, "Latha"},
    {236, 236, "Lucida Bright"},
    {237, 237, "Lucida Calligraphy"},
    {238, 238, "Lucida Console"},
    {239, 239, "Lucida Fax"},
    {240, 240, "Lucida Handwriting"},
    {241, 241, "Lucida Sans"},
    {242, 242, "Lucida Sans Typewriter"},
    {243, 243, "Lucida Sans Unicode"},
    {244, 244, "Magneto"},
    {245, 245, "Maiandra GD"},
    {246, 246, "Mangal"},
    {247, 247, "Marlett"},
    {248, 248, "Matura MT Script Capitals"},
    {249, 249, "Microsoft Sans Serif"},
    {250, 250, "Mistral"},
    {251, 251, "Modern No. 20"},
    {252, 252, "Monotype Corsiva"},
    {253, 253, "MS Mincho"},
    {254, 254, "MS Outlook"},
    {255, 255, "MS Reference Sans Serif"},
    {256, 256, "MS Reference Specialty"},
    {257, 257, "MT Extra"},
    {258, 258, "MV Boli"},
    {259, 259, "Myriad Condensed Web"},
    {260, 260, "Myriad Web"},
    {261, 261, "Myriad Web Pro"},
    {262, 262, "Myriad Web Pro Condensed"},
    {263, 263, "Niagara Engraved"},
    {264, 264, "Niagara Solid"},
    {265, 265, "OCR A Extended"},
    {266, 266, "Old English Text MT"},
    {267, 267, "Onyx"},
    {268, 268, "Palace Script MT"},
    {269, 269, "Palatino Linotype"},
    {270, 270, "Papyrus"},
    {271, 271, "Parchment"},
    {272, 272, "Perpetua"},
    {273, 273, "Perpetua Titling MT"},
    {274, 274, "Playbill"},
    {275, 275, "Poor Richard"},
    {276, 276, "Pristina"},
    {277, 277, "Raavi"},
    {278, 278, "Rage Italic"},
    {279, 279, "Ravie"},
    {280, 280, "Rockwell"},
    {281, 281, "Rockwell Condensed"},
    {282, 282, "Rockwell Extra Bold"},
    {283, 283, "Script MT Bold"},
    {284, 284, "Segoe UI"},
    {285, 285, "Showcard Gothic"},
    {286, 286, "Shruti"},
    {287, 287, "Small Fonts"},
    {288, 288, "Snap ITC"},
    {289, 289, "Stencil"},
    {290, 290, "Sydnie"},
    {291, 291, "Sylfaen"},
    {292, 292, "System"},
    {293, 293, "Tahoma"},
    {294, 294, "Tempus Sans ITC"},
    {295, 295, "Trebuchet MS"},
    {296, 296, "Tunga"},
    {297, 297, "Tw Cen MT"},
    {298, 298, "Tw Cen MT Condensed"},
    {299, 299, "Tw Cen MT Condensed Extra Bold"},
    {300, 300, "Verdana"},
    {301, 301, "Viner Hand ITC"},
    {302, 302, "VisualUI"},
    {303, 303, "Vivaldi"},
    {304, 304, "Vladimir Script"},
    {305, 305, "Vrinda"},
    {306, 306, "Webdings"},
    {307, 307, "Wide Latin"},
    {308, 308, "Wingdings 2"},
    {309, 309, "Wingdings 3"},
    {310, 310, "WST_Czec"},
    {311, 311, "WST_Engl"},
    {312, 312, "WST_Fren"},
    {313, 313, "WST_Germ"},
    {314, 314, "WST_Ital"},
    {315, 315, "WST_Span"},
    {12077, 12077, "Arial Black"},
};

/* Filled once under g_once, then only read. */
std::once_flag g_once;
// The three pointers are null until load_tables has run, so every function that reads or extends
// the tables calls ensure_tables first.
std::unordered_map<int, FontRecord *> *g_bynumber;
// Keyed by the lowercased symbol, so a lookup must go through lowercase() as well.
std::unordered_map<t_symbol *, FontRecord *> *g_byname;
// A deque because push_back leaves the addresses of its existing elements valid; both maps keep
// raw pointers to the records, which a growing vector would leave dangling.
std::deque<FontRecord> *g_records; /* owns every record, replaced ones too */
// At 1.0 fontinfo_getsize returns the size unchanged; at 1.5 a size of 12 would give 18.
double g_importfontscale = 1.0;

// Works byte by byte and interns the result, so that spellings differing only in case meet in one
// symbol pointer that can serve as a map key. The cast to unsigned char is required: tolower is
// undefined for negative values, which bytes above 127 would be where char is signed.
t_symbol *lowercase(t_symbol *s) {
  std::string t = s->s_name;
  for (char &c : t) c = (char)std::tolower((unsigned char)c);
  return gensym(t.c_str());
}

// Adding a number again redirects the number map to the new record, but the old name keeps its
// entry. After "A" and then "B" are added as 500, number 500 gives "B" while both names still give
// 500. A null name makes the number known without a face, and no name entry is made.
void add_record(short number, t_symbol *name) {
  g_records->push_back(FontRecord{name ? name : ps_nothing, number, {0, 0, 0}});
  FontRecord *r = &g_records->back();
  (*g_bynumber)[number] = r;
  // Overwrites an earlier entry for the same name, so the number added last is the one
  // fontinfo_getnumber reports.
  if (name) (*g_byname)[lowercase(name)] = r;
}

void load_tables() {
  g_bynumber = new std::unordered_map<int, FontRecord *>();
  g_byname = new std::unordered_map<t_symbol *, FontRecord *>();
  g_records = new std::deque<FontRecord>();
  for (const FontRange &r : kBuiltIn)
    for (int n = r.first; n <= r.last; n++) add_record((short)n, gensym(r.name));
  // Has to follow the loop: the table gives 3 to "Arial", and this later record replaces it, so 3
  // yields "Geneva". The name "Arial" is unaffected, since it already points to a higher number.
  add_record(3, gensym("Geneva"));
}

// Threads that arrive during the first call wait until load_tables returns, so none sees a
// half-filled table.
void ensure_tables() { std::call_once(g_once, load_tables); }

/* The converter names of the legacy text encodings this system reads. */
const char *iconv_name(long encoding) {
  // The result is the source encoding for iconv_open. 1 and 0xA01 share one converter. Null for an
  // unlisted code makes fontinfo_convert return STATUS_UNSUPPORTED.
  switch (encoding) {
    case 0: return "MACINTOSH";
    case 1: return "SHIFT_JIS";
    case 2: return "BIG5";
    case 3: return "CP949";
    case 7: return "MAC-CYRILLIC";
    case 25: return "GB2312";
    case 29: return "MAC-CENTRALEUROPE";
    case 37: return "MAC-IS";
    case 0x201: return "ISO-8859-1";
    case 0x500: return "CP1252";
    case 0xA01: return "SHIFT_JIS";
    case 0x8000100: return "UTF-8";
    default: return nullptr;
  }
}

}  // namespace

/* The start-up step leaves the tables to their first use: every
   accessor builds them once, and a run that never asks pays nothing. */
extern "C" void fontinfo_init(void) {}

extern "C" long fontinfo_add(void *x, short number, t_symbol *name) {
  (void)x;
  // Must come before add_record, which dereferences the maps. It also puts the built-in records in
  // first, so that an added one overrides them and not the other way round.
  ensure_tables();
  add_record(number, name);
  return 0;
}

extern "C" t_symbol *fontinfo_getname(short number) {
  ensure_tables();
  auto it = g_bynumber->find(number);
  // A record added without a name is treated like a number that was never added.
  if (it != g_bynumber->end() && it->second->name != ps_nothing) return it->second->name;
  /* no platform font list here: unknown numbers take the default face */
  return gensym("Arial");
}

extern "C" short fontinfo_getnumber(t_symbol *name) {
  ensure_tables();
  if (!name) return 0;
  auto it = g_byname->find(lowercase(name));
  // A record numbered -1 counts as not found. The 0 returned for a null or unknown name is also a
  // real table number, so a caller cannot tell the two apart from the result alone.
  if (it != g_byname->end() && it->second->number != -1) return (short)it->second->number;
  return 0;
}

extern "C" double fontinfo_getsize(short size) { return size * g_importfontscale; }

extern "C" double fontinfo_getimportfontscale(void) { return g_importfontscale; }

/* Without the platform's script services every legacy face counts as a
   Roman-script face. */
extern "C" long fontinfo_getencoding(short number) {
  (void)number;
  // 0 is the code that iconv_name maps to MACINTOSH.
  return 0;
}

// Reads exactly len bytes of text, which needs no terminator. *out is cleared first and set only
// at the end, so it is null after every failure. Otherwise it is a zero-terminated block that the
// caller owns and releases with sysmem_freeptr, and the return value is 0 or STATUS_FALLBACK_USED.
extern "C" long fontinfo_convert(t_object *x, const char *text, long len, long encoding, char **out) {
  if (!out) return -1;
  *out = nullptr;
  if (!text || len < 0) return -1;
  const char *from = iconv_name(encoding);
  // An unlisted encoding and one that the installed iconv does not know both end as (iconv_t)-1,
  // so one check handles them.
  iconv_t cd = from ? iconv_open("UTF-8", from) : (iconv_t)-1;
  if (cd == (iconv_t)-1) {
    object_error(x, "error %ld converting text", STATUS_UNSUPPORTED);
    return STATUS_UNSUPPORTED;
  }
  std::string result;
  long status = 0;
  char buf[1024];
  char *in = const_cast<char *>(text);
  size_t inleft = (size_t)len;
  // With len 0 the loop is skipped and the caller gets an empty string with status 0.
  while (inleft > 0) {
    char *o = buf;
    size_t oleft = sizeof buf;
    // iconv advances in and o and lowers both counts as it goes. The input position carries over
    // to the next pass, while o and oleft are reset to the whole buffer.
    size_t r = iconv(cd, &in, &inleft, &o, &oleft);
    // Appended before the result is examined, because iconv may have converted good text before it
    // stopped at an error.
    result.append(buf, (size_t)(o - buf));
    if (r == (size_t)-1) {
      // A full buffer is no fault of the input: the output so far is already saved, and the next
      // pass resumes where iconv stopped. Output of 3000 bytes takes at least three passes of up
      // to 1024.
      if (errno == E2BIG) continue;
      /* a byte without a mapping: a fallback character, and on */
      result += '?';
      // Stepping over one byte guarantees progress; without it the same byte would stop iconv
      // forever. The bytes 'a', 0xFF, 'b' read as UTF-8 give "a?b" and STATUS_FALLBACK_USED. A
      // sequence left incomplete at the end of the input takes this path too.
      in++;
      inleft--;
      status = STATUS_FALLBACK_USED;
    } else if (r > 0) {
      // A positive count means iconv itself made conversions that cannot be reversed, which is
      // reported like the '?' fallback.
      status = STATUS_FALLBACK_USED;
    }
  }
  iconv_close(cd);
  char *block = (char *)sysmem_newptr((long)result.size() + 1);
  if (!block) return -1;
  std::memcpy(block, result.data(), result.size());
  block[result.size()] = 0;
  *out = block;
  return status;
}

// Repairs text whose bytes were once read as Mac Roman though they were in another encoding: it
// turns the characters back into those bytes, then decodes them as encoding. The Shift JIS bytes
// 0x83 0x41, misread as U+00C9 and "A", come back as the katakana U+30A2 when encoding is 1.
extern "C" long fontinfo_reconvert(t_object *x, const char *utf8, long len, long encoding, char **out) {
  if (!out) return -1;
  *out = nullptr;
  if (!utf8) return -1;
  long n = 0;
  char *roman = charset_utf8tomacroman(utf8, len, &n);
  if (!roman) return -1;
  // With a positive len the caller has counted the bytes, so a final zero stays part of the text.
  if (n > 0 && roman[n - 1] == 0 && len <= 0) n--; /* the converted end byte is not text */
  long status = fontinfo_convert(x, roman, n, encoding, out);
  sysmem_freeptr(roman);
  return status;
}

extern "C" void fontinfo_reconverthandle(t_object *x, t_handle h, long encoding) {
  if (!h || !*h) return;
  long size = sysmem_handlesize(h);
  // Bounded by the handle's size, since its text may lack a terminator.
  long len = (long)strnlen(*h, (size_t)size);
  char *out = nullptr;
  long status = fontinfo_reconvert(x, *h, len, encoding, &out);
  // Nothing was converted, so the handle keeps its old text.
  if (!out) return;
  if (status == 0 || status == STATUS_FALLBACK_USED) {
    long n = (long)std::strlen(out) + 1;
    // *h is read again after the resize because the block may have moved. The size n includes the
    // terminator.
    if (sysmem_resizehandle(h, n) == 0) std::memcpy(*h, out, (size_t)n);
  }
  sysmem_freeptr(out);
}

/* The "checkencoding" preference, on by default. */
extern "C" long fontinfo_prefcheckencoding(void) { return 1; }
