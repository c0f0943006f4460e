/* JSON reader and writer: the reader's edge cases with atom types and
   exact error lines, the writer's exact layout and number forms (also
   under a decimal-comma locale), round trips of random documents, the
   parsing corpus, and dictionary files. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/comma_locale.h"
#include "tests/support/console_capture.h"
#include "kernel/containers/json_symbols.h"
#include "zek/zek.h"

namespace {

void start() {
  static bool done = (zek_kernel_init(), true);
  (void)done;
}

/* A compact typed rendering: {key:value ...}, [a b], L long, F float,
   S"string object", ; , $n $s<symbol> and _ for the empty atom. */
std::string render(const t_atom &a);

struct DictRender {
  std::string out;
  bool first = true;
};

long render_entry(t_dictionary_entry *e, DictRender *r) {
  t_atom v;
  dictionary_entry_getvalue(e, &v);
  if (!r->first) r->out += ' ';
  r->first = false;
  r->out += std::string(dictionary_entry_getkey(e)->s_name) + ":" + render(v);
  return 0;
}

/* entries as stored: the getters would turn string objects into symbols */
std::string render_dict(t_dictionary *d) {
  DictRender r;
  r.out = "{";
  dictionary_funall(d, (method)(void (*)(void))render_entry, &r);
  return r.out + "}";
}

std::string render(const t_atom &a) {
  char buf[64];
  switch (a.a_type) {
    case ATOM_NONE: return "_";
    case ATOM_LONG: return "L" + std::to_string(a.a_w.w_long);
    case ATOM_FLOAT: {
      auto end = std::to_chars(buf, buf + sizeof buf, a.a_w.w_float).ptr;
      return "F" + std::string(buf, end);
    }
    case ATOM_SYMBOL: return std::string("Y") + a.a_w.w_sym->s_name;
    case ATOM_SEMICOLON: return ";";
    case ATOM_COMMA: return ",";
    case ATOM_DOLLAR: return "$" + std::to_string(a.a_w.w_long);
    case ATOM_DOLLAR_SYMBOL: return std::string("$s") + a.a_w.w_sym->s_name;
    case ATOM_OBJECT: {
      t_atom copy = a;
      if (atomisdictionary(&copy)) return render_dict((t_dictionary *)a.a_w.w_obj);
      if (atomisstring(&copy)) return std::string("S\"") + string_getptr(a.a_w.w_obj) + "\"";
      if (atomisatomarray(&copy)) {
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms((t_atomarray *)a.a_w.w_obj, &ac, &av);
        std::string out = "[";
        for (long i = 0; i < ac; i++) out += (i ? " " : "") + render(av[i]);
        return out + "]";
      }
      return "?object";
    }
    default: return "?" + std::to_string(a.a_type);
  }
}

struct Parsed {
  t_zek_err err;
  std::string value;
  std::string error;
};

Parsed parse(const std::string &text) {
  start();
  t_object *r = jsonreader_new();
  t_atom result;
  Parsed p;
  p.err = jsonreader_parse_len(r, text.data(), (long)text.size(), &result);
  p.value = render(result);
  char line[JSONREADER_ERRORSTRING_SIZE];
  jsonreader_errorstring(r, text.c_str(), line);
  p.error = line;
  if (result.a_type == ATOM_OBJECT) object_free(result.a_w.w_obj);
  object_free(r);
  return p;
}

std::string written(t_dictionary *d) {
  t_object *w = jsonwriter_new();
  jsonwriter_writedictionary(w, d);
  t_handle h = nullptr;
  jsonwriter_getoutput(w, &h);
  std::string out = *h;
  object_free(w);
  return out;
}

struct ReadCase {
  const char *text;
  t_zek_err err;
  const char *value; /* rendered result */
  const char *error; /* the error line, or null for "error: none" */
};

const ReadCase kReadCases[] = {
    {"{}", 0, "{}", nullptr},
    {"[]", 0, "[]", nullptr},
    {"{", 0, "_", nullptr},
    {"", 0, "_", nullptr},
    {"5", -1, "_", "parsing object, possible missing initial '{' character: line=1, char=1, text='...5'"},
    {"\"x\"", -1, "_", "parsing object, possible missing initial '{' character: line=1, char=1, text='...\"'"},
    {"{\"a\":1.5}", 0, "{a:F1.5}", nullptr},
    {"{\"a\":3}", 0, "{a:L3}", nullptr},
    {"{\"a\":-0.25e1}", 0, "{a:F-2.5}", nullptr},
    {"{\"a\":1.}", 0, "{a:F1}", nullptr},
    {"{\"a\":1e5, \"b\":2E-1}", 0, "{a:F1e+05 b:F0.2}", nullptr},
    {"{\"a\":01}", -1, "_", "parsing number: line=1, char=7, text='...{\"a\":01'"},
    {"{\"a\":-}", -1, "_", "parsing number: line=1, char=7, text='...{\"a\":-}'"},
    {"{\"a\":99999999999,\"b\":-99999999999}", 0, "{a:L2147483647 b:L-2147483648}", nullptr},
    {"{\"a\":1e400}", 0, "{a:F3.4028235e+38}", nullptr},
    {"{\"a\":true,\"b\":false,\"c\":null}", 0, "{a:_ b:_ c:_}", nullptr},
    {"[\"x\",null,2,true]", 0, "[S\"x\" L2]", nullptr},
    {"[\";\",\",\",\"$1\",\"$2x\",\"$12\",\"$\"]", 0, "[; , $1 $s2x S\"$12\" S\"$\"]", nullptr},
    {"[\"\\u003b\",\"\\u00241\"]", 0, "[S\";\" S\"$1\"]", nullptr},
    {"[\"a\\n\\\"\\/\\\\\"]", 0, "[S\"a\n\"/\\\"]", nullptr},
    {"[\"a\tb\"]", -1, "_", "parsing string, possible missing quote: line=1, char=4, text='...[\"a '"},
    {"{\"a\tb\":1}", -1, "_", "parsing key, possible missing quote: line=1, char=4, text='...{\"a '"},
    {"[\"a\x07" "b\"]", 0, "[S\"ab\"]", nullptr},
    {"{\x01\"a\"\x1f:\x0c" "1\x0b}", 0, "{a:L1}", nullptr},
    {"{\"a\":1,\"a\":2}", 0, "{a:L2}", nullptr},
    {"{\"$1\":1,\";\":2}", 0, "{$1:L1 ;:L2}", nullptr},
    {"{\"a\":1,}", -1, "_", "key expected, possible extra comma or missing '}': line=1, char=8, text='...{\"a\":1,}'"},
    {"[1,]", -1, "_", "value expected in array, possible extra comma or missing ']': line=1, char=4, text='...[1,]'"},
    {"{\r\n\"a\":1,\r\n}", -1, "_",
     "key expected, possible extra comma or missing '}': line=3, char=1, text='...{ \"a\":1, }'"},
    {"{\n\n\"a\":1 \"b\":2}", -1, "_",
     "',' or '}' character expected after value for key 'a': line=3, char=7, text='...{ \"a\":1 \"'"},
    {"[1 2]", -1, "_", "',' or ']' character expected in array: line=1, char=4, text='...[1 2'"},
    {"{} x", -1, "_", "',' or ']' or '}' character expected: line=1, char=4, text='...{} x'"},
    {"{\"a\" 1}", -1, "_", "':' character expected after key: line=1, char=6, text='...{\"a\" 1'"},
    {"{\"a\":}", -1, "_", "value expected for key 'a': line=1, char=6, text='...{\"a\":}'"},
    {"{\"a\":[1,2", 0, "_", nullptr},
    {"{\"a\":[1]", -1, "_",
     "',' or '}' character expected after value for key 'a': line=1, char=9, text='...{\"a\":[1]'"},
    {"{\"a\":tru}", -1, "_", "parsing boolean: line=1, char=9, text='...{\"a\":tru}'"},
    {"{\"a\":nul}", -1, "_", "parsing null: line=1, char=9, text='...{\"a\":nul}'"},
    /* a string body and blanks are counted in runs: the column still lands on the byte */
    {"{\"abcdef\" :  tru}", -1, "_", "parsing boolean: line=1, char=17, text='...{\"abcdef\" : tru}'"},
    {"{\"a\":\"\\u12G4\"}", -1, "_", "parsing unicode escape: line=1, char=11, text='...{\"a\":\"\\u12G'"},
    {"{\"a\":\"\\q\"}", -1, "_", "parsing string, possible missing quote: line=1, char=8, text='...{\"a\":\"\\q'"},
    {"[{\"k\":[1,{\"z\":[]}]},2.5]", 0, "[{k:[L1 {z:[]}]} F2.5]", nullptr},
    /* byte 160: white on its own, part of a character after a lead byte */
    {"{\"a\":\xa0" "1}", 0, "{a:L1}", nullptr},
    {"[\"\xc3\xa0\",\"\xe2\x80\xa0\",\"\xf0\x9f\x82\xa0\"]", 0, "[S\"\xc3\xa0\" S\"\xe2\x80\xa0\" S\"\xf0\x9f\x82\xa0\"]",
     nullptr},
    {"[\"\xa0\"]", -1, "_", "parsing string, possible missing quote: line=1, char=3, text='...[\"\xa0'"},
};

TEST(JsonReader, EdgeCasesGiveTheirAtomsAndErrorLines) {
  ConsoleCapture cap;
  for (const ReadCase &c : kReadCases) {
    Parsed p = parse(c.text);
    EXPECT_EQ(p.err, c.err) << c.text;
    EXPECT_EQ(p.value, c.value) << c.text;
    EXPECT_EQ(p.error, c.error ? c.error : "error: none") << c.text;
  }
}

/* Numbers read to the same atom as the C library reads them (strtoll,
   strtod then the 32-bit float), bit for bit: short ones, long ones,
   exponents, signs, zeros and the clamped extremes. */
TEST(JsonReader, NumbersAreTheLibrarysValuesBitForBit) {
  start();
  std::vector<std::string> numbers = {"0", "-0", "7", "-7", "20", "2147483647", "2147483648", "-2147483648",
                                      "-2147483649", "999999999999999999", "9999999999999999999", "123456789012345678901",
                                      "0.0", "-0.0", "20.0", "1.", "0.1", "0.3", "-0.25e1", "1.5", "3.14159",
                                      "123456.789", "0.000001", "1.0000001", "16777217.0", "123456789012345.6",
                                      "1234567890123456.7", "0.1234567890123456789012", "1e3", "2.5E-3", "1e39",
                                      "-1e39", "340282346638528859811704183484516925440.0", "4.9406564584124654e-324"};
  std::mt19937 rng(48);
  for (int i = 0; i < 400; i++) {
    std::string t = std::to_string(rng() % 100000);
    if (i & 1) t += "." + std::to_string(rng() % 1000000);
    if (i % 3 == 0) t = "-" + t;
    numbers.push_back(t);
  }
  for (const std::string &n : numbers) {
    std::string text = "[" + n + "]";
    t_object *r = jsonreader_new();
    t_atom result = {}, a = {};
    ASSERT_EQ(jsonreader_parse_len(r, text.data(), (long)text.size(), &result), 0) << n;
    object_free(r);
    ASSERT_EQ(result.a_type, ATOM_OBJECT) << n;
    ASSERT_EQ(atomarray_getindex((t_atomarray *)result.a_w.w_obj, 0, &a), 0) << n;
    object_free(result.a_w.w_obj);
    if (n.find_first_of(".eE") == std::string::npos) {
      long long v = strtoll(n.c_str(), nullptr, 10);
      v = std::min<long long>(std::max<long long>(v, INT32_MIN), INT32_MAX);
      ASSERT_EQ(a.a_type, ATOM_LONG) << n;
      EXPECT_EQ(a.a_w.w_long, (t_atom_long)v) << n;
    } else {
      double d = strtod(n.c_str(), nullptr);
      float want = (float)std::min<double>(std::max<double>(d, -FLT_MAX), FLT_MAX);
      float got = a.a_w.w_float;
      ASSERT_EQ(a.a_type, ATOM_FLOAT) << n;
      EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << n << ": " << got << " against " << want;
    }
  }
}

TEST(JsonReader, UnicodeEscapesBecomeUtf8) {
  Parsed p = parse("[\"\\u00e9\\u20ac\\u0041\\ud83d\"]");
  ASSERT_EQ(p.err, 0);
  /* 195 169, 226 130 172, 'A', and the lone surrogate half as three bytes */
  EXPECT_EQ(p.value, "[S\"\xc3\xa9\xe2\x82\xac" "A\xed\xa0\xbd\"]");
}

TEST(JsonReader, LongKeysAreCutInTheBoundedErrorLine) {
  start();
  std::string key(3000, 'k');
  std::string text = "{\"" + key + "\":1 2}";
  t_object *r = jsonreader_new();
  t_atom result;
  ASSERT_EQ(jsonreader_parse(r, text.c_str(), &result), -1);
  char small[40];
  jsonreader_errorstring_sized(r, text.c_str(), small, sizeof small);
  EXPECT_EQ(strlen(small), sizeof small - 1);
  EXPECT_EQ(std::string(small), "',' or '}' character expected after val");
  char line[JSONREADER_ERRORSTRING_SIZE];
  jsonreader_errorstring(r, text.c_str(), line);
  EXPECT_EQ(strlen(line), (size_t)JSONREADER_ERRORSTRING_SIZE - 1);
  object_free(r);
}

TEST(JsonReader, SkipObjectHonoursEscapedQuotes) {
  const char *text = "{\"a\":\"x\\\"}\",\"b\":{\"c\":[]}} tail";
  const char *end = json_skipobject(text);
  ASSERT_NE(end, nullptr);
  EXPECT_STREQ(end, " tail");
  EXPECT_EQ(json_skipobject("[1]"), nullptr);
  EXPECT_EQ(json_skipobject("{\"a\":{}"), nullptr);
  EXPECT_STREQ(json_skiparray("[[\"]\"],[]]!"), "!");
}

TEST(JsonWriter, GoldenLayout) {
  start();
  t_dictionary *d = dictionary_new();
  t_dictionary *p = dictionary_new();
  dictionary_appendlong(p, gensym("fileversion"), 1);
  dictionary_appenddictionary(d, gensym("patcher"), (t_object *)p);
  EXPECT_EQ(written(d), "{\n\t\"patcher\" : \t{\n\t\t\"fileversion\" : 1\n\t}\n\n}\n");
  object_free(d);

  t_dictionary *empty = dictionary_new();
  EXPECT_EQ(written(empty), "{\n\n}\n");
  object_free(empty);

  /* a nested "}" with a successor is followed by a lone "," line */
  t_dictionary *n = dictionary_new();
  dictionary_appenddictionary(n, gensym("a"), (t_object *)dictionary_new());
  t_atom list[3];
  atom_setlong(list, 1);
  atom_setfloat(list + 1, 2.5);
  atom_setsym(list + 2, gensym("a"));
  dictionary_appendatoms(n, gensym("b"), 3, list);
  dictionary_appendatoms(n, gensym("c"), 0, nullptr);
  dictionary_appendsym(n, gensym("d"), nullptr);
  EXPECT_EQ(written(n), "{\n\t\"a\" : \t{\n\n\t}\n,\n\t\"b\" : [ 1, 2.5, \"a\" ],\n\t\"c\" : [  ],\n\t\"d\" : \"\"\n}\n");
  object_free(n);
}

std::string atom_text(t_atom *a) {
  t_object *w = jsonwriter_new();
  jsonwriter_writeatom(w, a);
  t_handle h = nullptr;
  jsonwriter_getoutput(w, &h);
  std::string out = *h;
  object_free(w);
  return out;
}

void expect_float_forms() {
  ConsoleCapture cap;
  struct FloatCase {
    float value;
    const char *text;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const FloatCase cases[] = {{0.1f, "0.1"},          {1e-07f, "0.0"},  {1234567.0f, "1234567.0"}, {1.0f, "1.0"},
                             {0.5f, "0.5"},          {-2.25f, "-2.25"}, {inf, "0.0"},               {-inf, "0.0"},
                             {std::nanf(""), "0.0"}, {3e38f, "300000000549775575777803994281145270272.0"}};
  for (const FloatCase &c : cases) {
    t_atom a;
    atom_setfloat(&a, c.value);
    EXPECT_EQ(atom_text(&a), c.text) << c.value;
  }
  auto lines = cap.texts();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("detected out-of-range float value (inf or nan) when writing JSON file, replacing with 0"),
            std::string::npos);
}

TEST(JsonWriter, FloatsAreWrittenWithSixDecimalsTrimmed) {
  start();
  expect_float_forms();
}

TEST(JsonWriter, NumbersIgnoreTheProcessLocale) {
  start();
  CommaLocale locale;
  if (!locale.name()) GTEST_SKIP() << "no locale with a decimal comma available";
  char probe[16];
  snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5");
  expect_float_forms();
  Parsed p = parse("{\"a\":0.25,\"b\":1.5e1}");
  EXPECT_EQ(p.value, "{a:F0.25 b:F15}");
}

TEST(JsonWriter, AtomsAndEscapes) {
  ConsoleCapture cap;
  start();
  struct AtomCase {
    t_atom atom;
    const char *text;
  };
  auto sym = [](const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
  };
  t_atom semi = {}, comma = {}, dollar = {}, dsym = {}, none = {}, odd = {};
  semi.a_type = ATOM_SEMICOLON;
  comma.a_type = ATOM_COMMA;
  dollar.a_type = ATOM_DOLLAR;
  dollar.a_w.w_long = 3;
  dsym.a_type = ATOM_DOLLAR_SYMBOL;
  dsym.a_w.w_sym = gensym("2x");
  odd.a_type = 77;
  const AtomCase cases[] = {
      {sym(";"), "\"\\u003b\""},   {sym(","), "\"\\u002c\""},  {sym("$"), "\"\\u0024\""},
      {sym("$1"), "\"\\u00241\""}, {sym("$12"), "\"$12\""},    {sym("a/b\"c\\"), "\"a/b\\\"c\\\\\""},
      {sym("\b\t\n\r"), "\"\\b\\t\\n\\r\""},                  {sym("\x01\x0c\x1f\x7f\xc3\xa9"), "\"\\u0001\\f\\u001f\x7f\xc3\xa9\""},
      {semi, "\";\""},             {comma, "\",\""},           {dollar, "\"$3\""},
      {dsym, "\"$2x\""},           {none, "null"},             {odd, "null"},
  };
  for (const AtomCase &c : cases) {
    t_atom a = c.atom;
    EXPECT_EQ(atom_text(&a), c.text);
  }
  auto lines = cap.texts();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("jsonwriter_writeatom: unsupported atom type: 77"), std::string::npos);
}

TEST(JsonWriter, MessageAtomsRoundTripAndSymbolsStayText) {
  start();
  t_dictionary *d = dictionary_new();
  t_atom list[6];
  atom_setsym(list, gensym(";"));
  list[1].a_type = ATOM_SEMICOLON;
  list[1].a_w.w_long = 0;
  list[2].a_type = ATOM_DOLLAR;
  list[2].a_w.w_long = 4;
  atom_setsym(list + 3, gensym("$1"));
  list[4].a_type = ATOM_COMMA;
  list[4].a_w.w_long = 0;
  atom_setsym(list + 5, gensym("plain"));
  dictionary_appendatoms(d, gensym("m"), 6, list);
  std::string text = written(d);
  Parsed p = parse(text);
  EXPECT_EQ(p.value, "{m:[S\";\" ; $4 S\"$1\" , S\"plain\"]}");
  /* a string object ";" written again is still escaped */
  t_atom back;
  t_object *r = jsonreader_new();
  ASSERT_EQ(jsonreader_parse(r, text.c_str(), &back), 0);
  EXPECT_EQ(written((t_dictionary *)back.a_w.w_obj), text);
  object_free(back.a_w.w_obj);
  object_free(r);
  object_free(d);
}

TEST(JsonWriter, DeepNestingCapsTabsAndLongTextsAreWhole) {
  start();
  t_dictionary *top = dictionary_new();
  t_dictionary *at = top;
  for (int i = 0; i < 600; i++) {
    t_dictionary *next = dictionary_new();
    dictionary_appenddictionary(at, gensym("n"), (t_object *)next);
    at = next;
  }
  std::string text = written(top);
  EXPECT_NE(text.find(" : " + std::string(511, '\t') + "{\n"), std::string::npos);
  EXPECT_EQ(text.find(std::string(512, '\t')), std::string::npos);
  object_free(top);

  std::string big;
  for (int i = 0; i < 2500; i++) big += "a\"b\\";
  t_dictionary *d = dictionary_new();
  dictionary_appendstring(d, gensym("t"), big.c_str());
  text = written(d);
  std::string escaped;
  for (int i = 0; i < 2500; i++) escaped += "a\\\"b\\\\";
  EXPECT_EQ(text, "{\n\t\"t\" : \"" + escaped + "\"\n}\n");
  Parsed p = parse(text);
  EXPECT_EQ(p.value, "{t:S\"" + big + "\"}");
  object_free(d);
}

/* Random nested documents of every kind the writer and reader share. */
struct Gen {
  std::mt19937 rng{20261217};
  int pick(int n) { return (int)(rng() % (unsigned)n); }
  std::string text() {
    static const char *const pieces[] = {"a", "Z", " ", "\t", "\n", "\"", "\\", "/", ";", ",", "$", "1", "\x01",
                                         "\xc3\xa9", "\xe2\x82\xac", "x", "$2", "0"};
    std::string s;
    int n = pick(6);
    for (int i = 0; i < n; i++) s += pieces[pick((int)(sizeof pieces / sizeof *pieces))];
    return s;
  }
  t_atom atom(int depth) {
    t_atom a = {};
    switch (pick(depth < 4 ? 9 : 6)) {
      case 0: atom_setlong(&a, (t_atom_long)rng()); break;
      case 1: atom_setfloat(&a, std::ldexp((double)(int32_t)rng(), pick(40) - 30)); break;
      case 2: atom_setsym(&a, gensym(text().c_str())); break;
      case 3: a.a_type = (short)(ATOM_SEMICOLON + pick(2)); break;
      case 4: a.a_type = ATOM_DOLLAR; a.a_w.w_long = 1 + pick(9); break;
      case 5: atom_setobj(&a, string_new(text().c_str())); break;
      case 6:
      case 7: atom_setobj(&a, dict(depth + 1)); break;
      default: {
        t_atomarray *arr = atomarray_new(0, nullptr);
        atomarray_flags(arr, ATOMARRAY_OWNS_OBJECTS);
        int n = pick(4);
        for (int i = 0; i < n; i++) {
          t_atom e = atom(depth + 1);
          atomarray_appendatom(arr, &e);
        }
        atom_setobj(&a, arr);
      }
    }
    return a;
  }
  t_dictionary *dict(int depth) {
    t_dictionary *d = dictionary_new();
    int n = pick(5);
    for (int i = 0; i < n; i++) {
      t_atom v = atom(depth);
      dictionary_appendatom(d, gensym(text().c_str()), &v);
    }
    return d;
  }
};

TEST(JsonRoundTrip, WriteReadWriteGivesIdenticalBytes) {
  ConsoleCapture cap;
  start();
  Gen gen;
  for (int i = 0; i < 1000; i++) {
    t_dictionary *d = gen.dict(0);
    std::string first = written(d);
    t_object *r = jsonreader_new();
    t_atom back;
    ASSERT_EQ(jsonreader_parse(r, first.c_str(), &back), 0) << first;
    ASSERT_TRUE(atomisdictionary(&back)) << first;
    std::string second = written((t_dictionary *)back.a_w.w_obj);
    ASSERT_EQ(second, first);
    object_free(back.a_w.w_obj);
    object_free(r);
    object_free(d);
  }
  EXPECT_TRUE(cap.texts().empty());
}

/* A float that is no number is written as a zero that reads back and
   writes again the same (a damaged box rect in the campaign). */
TEST(JsonRoundTrip, AFloatOutOfRangeIsWrittenTheSameOnTheSecondSave) {
  ConsoleCapture cap;
  start();
  for (float f : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), std::nanf("")}) {
    t_dictionary *d = dictionary_new();
    dictionary_appendfloat(d, gensym("x"), f);
    std::string first = written(d);
    t_object *r = jsonreader_new();
    t_atom back;
    ASSERT_EQ(jsonreader_parse(r, first.c_str(), &back), 0) << first;
    ASSERT_TRUE(atomisdictionary(&back)) << first;
    EXPECT_EQ(written((t_dictionary *)back.a_w.w_obj), first);
    object_free(back.a_w.w_obj);
    object_free(r);
    object_free(d);
  }
}

/* Strings with backslashes, form feeds and bytes of 128 or more, one of
   them a dollar symbol: what is written reads back to the same atoms (the
   dollar symbol stays one) and writes the same bytes again. */
TEST(JsonRoundTrip, ControlBytesInDollarSymbolsSurviveASaveCycle) {
  start();
  std::ifstream in("fuzz/corpus/jsonreader_fuzz/json-roundtrip-string.json", std::ios::binary);
  ASSERT_TRUE(in);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto cycle = [](const std::string &t) {
    t_object *r = jsonreader_new();
    t_atom a;
    EXPECT_EQ(jsonreader_parse_len(r, t.data(), (long)t.size(), &a), 0);
    t_object *w = jsonwriter_new();
    jsonwriter_writeatom(w, &a);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    std::string out = *h;
    object_free(w);
    if (a.a_type == ATOM_OBJECT) object_free(a.a_w.w_obj);
    object_free(r);
    return out;
  };
  std::string once = cycle(text);
  EXPECT_EQ(parse(once).value, parse(text).value);
  EXPECT_NE(parse(once).value.find("$s1\\\f\\\ft"), std::string::npos) << parse(once).value;
  EXPECT_EQ(cycle(once), once);
}

/* The reader has a one-pass path for plain documents and the byte-by-
   byte machine for everything else.  A trailing control byte, which the
   machine skips, sends a text to the machine, so every text here must
   read the same both ways, down to each atom's type, value and order. */
TEST(JsonReader, BothPathsReadTheSameContainers) {
  ConsoleCapture cap;
  start();
  std::vector<std::string> texts = {
      "{}", "[]", " \r\n\t{ } \n", "{\"a\":1,\"a\":[2,{\"b\":\"x\"}]}", "[true,false,null,\"s\",-0,0.5,-0.25e1,1.,1E2]",
      "{\"t\":true,\"n\":null,\"f\":false}", "[\";\",\",\",\"$1\",\"$2x\",\"$12\",\"$\",\"\\u003b\",\"\\u00e9\\u20ac\"]",
      "[\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"]", "{\"\":\"\",\"k\\u0041\":{}}", "[[[[[[[[[[[]]]]]]]]]]]",
      "[2147483648,-2147483649,1e39,123456789012345678901,0.1234567890123456789]", "{\"\xc3\xa9\":\"\xe2\x82\xac\x7f\"}",
      "\r\n[1,\r\n2]\r\n"};
  Gen gen;
  for (int i = 0; i < 300; i++) {
    t_dictionary *d = gen.dict(0);
    texts.push_back(written(d));
    object_free(d);
  }
  /* deeper than the one-pass path goes */
  texts.push_back(std::string(100, '[') + std::string(100, ']'));
  for (const std::string &text : texts) {
    Parsed quick = parse(text);
    Parsed machine = parse(text + "\x01");
    EXPECT_EQ(quick.err, 0) << text;
    EXPECT_EQ(quick.value, machine.value) << text;
    EXPECT_EQ(quick.error, "error: none") << text;
  }
  /* texts the one-pass path gives up on halfway: whatever it made is
     freed (the sanitizers see leaks) and the machine's answer stands */
  for (const char *text : {"{\"a\":[1,{\"b\":\"x\"},", "{\"a\":[1,2]x}", "[\"a\tb\"]", "{\"a\":[{\"b\":1}]}}",
                           "[{\"a\":\"\\u12G4\"}]", "[\"\xa0\"]", "{\"a\":01}"}) {
    Parsed p = parse(text);
    EXPECT_EQ(p.value, "_") << text;
  }
}

TEST(JsonReader, NamedKeysReadAsSymbolsOnBothPaths) {
  ConsoleCapture cap;
  start();
  struct Case {
    const char *text, *read;
  };
  const Case cases[] = {
      /* the value of a named key and the elements of its array; every
         other key, a deeper array and a dictionary inside keep strings */
      {"{\"id\":\"obj-1\",\"text\":\"+ 1\",\"source\":[\"obj-1\",0,[\"x\"],{\"id\":\"in\",\"k\":\"v\"}]}",
       "{id:Yobj-1 text:S\"+ 1\" source:[Yobj-1 L0 [S\"x\"] {id:Yin k:S\"v\"}]}"},
      /* message-list tokens stay tokens, escapes are read first, empty is the empty symbol */
      {"{\"id\":[\";\",\",\",\"$1\",\"$2x\",\"a\\\"b\",\"\\u00e9\",\"\"]}", "{id:[; , $1 $s2x Ya\"b Y\xc3\xa9 Y]}"},
      {"[{\"box\":{\"id\":\"obj-2\",\"zekclass\":\"newobj\"}}]", "[{box:{id:Yobj-2 zekclass:S\"newobj\"}}]"},
      /* a name that is a number or a dictionary is read as it stands */
      {"{\"id\":12,\"source\":{\"a\":\"b\"}}", "{id:L12 source:{a:S\"b\"}}"},
  };
  {
    zek_patcher::JsonSymbolKeys names({gensym("id"), gensym("source")});
    for (const Case &c : cases) {
      Parsed quick = parse(c.text);
      Parsed machine = parse(std::string(c.text) + "\x01");
      EXPECT_EQ(quick.value, c.read) << c.text;
      EXPECT_EQ(machine.value, c.read) << c.text;
    }
    /* an inner set stands alone while it lives */
    {
      zek_patcher::JsonSymbolKeys inner({gensym("zekclass")});
      EXPECT_EQ(parse(cases[2].text).value, "[{box:{id:S\"obj-2\" zekclass:Ynewobj}}]");
    }
    EXPECT_EQ(parse(cases[2].text).value, cases[2].read);
  }
  EXPECT_EQ(parse(cases[0].text).value,
            "{id:S\"obj-1\" text:S\"+ 1\" source:[S\"obj-1\" L0 [S\"x\"] {id:S\"in\" k:S\"v\"}]}");
}

/* The parsing corpus: no file crashes or leaks, every accepted file
   writes and reads back the same, and where the reader parts from
   strict JSON it is by its documented rules: the top level must be an
   object or an array, booleans and null add no value, control bytes are
   skipped, byte 160 is white, and a text that ends early holds no value. */
TEST(JsonCorpus, ParsesWithoutCrashingAndDeviatesOnlyAsDocumented) {
  ConsoleCapture cap;
  start();
  std::filesystem::path dir = "../shared/testdata/json-test-suite";
  if (!std::filesystem::exists(dir)) dir = "/work/shared/testdata/json-test-suite";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no parsing corpus";
  int files = 0, y_refused = 0, n_accepted = 0;
  for (auto &entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::string name = entry.path().filename().string();
    if (name.size() < 2 || name[1] != '_' || (name[0] != 'y' && name[0] != 'n' && name[0] != 'i')) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    files++;
    t_object *r = jsonreader_new();
    t_atom result;
    t_zek_err err = jsonreader_parse_len(r, text.data(), (long)text.size(), &result);
    if (err == 0 && result.a_type == ATOM_OBJECT) {
      t_object *w = jsonwriter_new();
      if (atomisdictionary(&result)) jsonwriter_writedictionary(w, (t_dictionary *)result.a_w.w_obj);
      else jsonwriter_writeatomarray(w, (t_atomarray *)result.a_w.w_obj);
      t_handle h = nullptr;
      jsonwriter_getoutput(w, &h);
      std::string once = *h;
      t_atom again;
      t_object *r2 = jsonreader_new();
      EXPECT_EQ(jsonreader_parse(r2, once.c_str(), &again), 0) << name;
      if (again.a_type == ATOM_OBJECT) object_free(again.a_w.w_obj);
      object_free(r2);
      object_free(w);
      object_free(result.a_w.w_obj);
      if (name[0] == 'n') n_accepted++;
    } else if (name[0] == 'y') {
      y_refused++;
      /* refused only for a scalar top level, or an exponent right after
         a lone zero ("0e1"), which the number states do not take */
      size_t at = text.find_first_not_of(" \t\r\n");
      bool scalar = at == std::string::npos || (text[at] != '{' && text[at] != '[');
      EXPECT_TRUE(scalar || name.rfind("y_number_0e", 0) == 0) << name;
    }
    object_free(r);
  }
  EXPECT_GT(files, 200);
  EXPECT_GT(y_refused, 0);
  EXPECT_GT(n_accepted, 0);
}

TEST(DictionaryFile, WriteReadAndRefusals) {
  ConsoleCapture cap;
  start();
  char dir[] = "/tmp/zek-dictfile-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string file = std::string(dir) + "/d.json";
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, gensym("n"), 7);
  dictionary_appendstring(d, gensym("s"), "text");
  ASSERT_EQ(dictionary_write(d, file.c_str(), 0), 0);
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), written(d));
  t_dictionary *back = nullptr;
  ASSERT_EQ(dictionary_read(file.c_str(), 0, &back), 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(render_dict(back), "{n:L7 s:S\"text\"}");
  object_free(back);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no temporary left behind";

  /* a top-level array is no dictionary */
  std::ofstream(std::string(dir) + "/a.json") << "[1,2]";
  back = (t_dictionary *)1;
  EXPECT_EQ(dictionary_read((std::string(dir) + "/a.json").c_str(), 0, &back), 0);
  EXPECT_EQ(back, nullptr);

  /* a UTF-8 byte-order mark is dropped and CR LF line ends are whitespace */
  std::ofstream(std::string(dir) + "/bom.json", std::ios::binary) << "\xEF\xBB\xBF{\r\n\t\"n\" : 7\r\n}\r\n";
  back = nullptr;
  ASSERT_EQ(dictionary_read((std::string(dir) + "/bom.json").c_str(), 0, &back), 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(render_dict(back), "{n:L7}");
  object_free(back);
  back = nullptr;

  /* bad text: -1, the reason on standard output */
  std::ofstream(std::string(dir) + "/bad.json") << "{\"a\":}";
  testing::internal::CaptureStdout();
  EXPECT_EQ(dictionary_read((std::string(dir) + "/bad.json").c_str(), 0, &back), -1);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("dictionary_read error in "), std::string::npos);
  EXPECT_NE(out.find("value expected for key 'a': line=1, char=6"), std::string::npos);
  EXPECT_EQ(back, nullptr);
  EXPECT_EQ(dictionary_read("no-such-file.json", 0, nullptr), -1);
  EXPECT_NE(dictionary_read((std::string(dir) + "/missing.json").c_str(), 0, &back), 0);

  /* a folder that cannot be written keeps the old file and posts */
  std::string ro = std::string(dir) + "/ro";
  std::filesystem::create_directory(ro);
  ASSERT_EQ(dictionary_write(d, (ro + "/keep.json").c_str(), 0), 0);
  std::filesystem::permissions(ro, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (access((ro + "/x").c_str(), F_OK) != 0 && geteuid() != 0) {
    cap.clear();
    t_dictionary *other = dictionary_new();
    EXPECT_NE(dictionary_write(other, (ro + "/keep.json").c_str(), 0), 0);
    EXPECT_EQ(cap.texts().size(), 1u);
    t_dictionary *kept = nullptr;
    ASSERT_EQ(dictionary_read((ro + "/keep.json").c_str(), 0, &kept), 0);
    EXPECT_EQ(dictionary_getentrycount(kept), 2);
    object_free(kept);
    object_free(other);
  }
  std::filesystem::permissions(ro, std::filesystem::perms::owner_all);
  object_free(d);
  std::filesystem::remove_all(dir);
}

TEST(Postdictionary, PostsTheWrittenText) {
  ConsoleCapture cap;
  start();
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, gensym("k"), 2);
  postdictionary((t_object *)d);
  auto lines = cap.texts();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("{\n\t\"k\" : 2\n}\n"), std::string::npos);
  object_free(d);
}

}  // namespace

/* A document read with its boxes and cords waiting as text reads, once
   they are settled, as the whole reading does; each waiting element reads
   alone as it stood in the document (with the reading's symbol keys, even
   after they are gone); an error anywhere is the whole reading's error. */
TEST(JsonReader, WaitingBoxesAndCordsReadAsTheWholeDocument) {
  ConsoleCapture cap;
  start();
  auto deferred = [](const std::string &text, zek_patcher::DeferredDocument *doc, bool settle) {
    t_object *r = jsonreader_new();
    t_atom result;
    Parsed p;
    p.err = doc->parse(r, text.data(), (long)text.size(), &result);
    if (settle) doc->settle();
    p.value = render(result);
    char line[JSONREADER_ERRORSTRING_SIZE];
    jsonreader_errorstring(r, text.c_str(), line);
    p.error = line;
    if (result.a_type == ATOM_OBJECT) object_free(result.a_w.w_obj);
    object_free(r);
    return p;
  };
  const std::string box = "{\"box\":{\"id\":\"obj-1\",\"text\":\"+ 1\",\"patching_rect\":[1.0,2,3,4]}}";
  const std::string line = "{\"patchline\":{\"source\":[\"obj-1\",0],\"destination\":[\"obj-2\",0]}}";
  struct Case {
    std::string text;
    size_t boxes, lines; /* object elements waiting */
  };
  std::vector<Case> cases = {
      {"{\"patcher\":{\"rect\":[0,0,1,1],\"boxes\":[" + box + "," + box + "],\"lines\":[" + line + "]}}", 2, 1},
      /* elements that are no objects keep their places; true, false and null none */
      {"{\"patcher\":{\"boxes\":[1,\"x\",null," + box + ",[2,{\"a\":[]}],true,\"$1\"],\"lines\":[]}}", 1, 0},
      /* a later key replaces an earlier one, whichever waits */
      {"{\"patcher\":{\"boxes\":[" + box + "],\"lines\":[" + line + "],\"boxes\":[" + box + "," + box +
           "],\"lines\":\"none\"}}",
       2, 0},
      {"{\"patcher\":{\"boxes\":[" + box + "]},\"patcher\":{\"boxes\":[]}}", 0, 0},
      {"{\"patcher\":{\"boxes\":[" + box + "]},\"patcher\":5}", 0, 0},
      /* only the document's own patcher waits: not a patcher inside a box,
         nor one deeper, nor a top-level array */
      {"{\"patcher\":{\"boxes\":[{\"box\":{\"patcher\":{\"boxes\":[" + box + "]}}}]}}", 1, 0},
      {"{\"a\":{\"patcher\":{\"boxes\":[" + box + "]}}}", 0, 0},
      {"[{\"patcher\":{\"boxes\":[" + box + "]}}]", 0, 0},
  };
  /* elements nested as deep as the one-pass reader goes, and one past it */
  cases.push_back({"{\"patcher\":{\"boxes\":[" + std::string(60, '[') + std::string(60, ']') + "]}}", 0, 0});
  cases.push_back({"{\"patcher\":{\"boxes\":[" + std::string(70, '[') + std::string(70, ']') + "]}}", 0, 0});
  /* every edge case of the reader as a waiting element, refused or not */
  for (const ReadCase &c : kReadCases)
    cases.push_back({std::string("{\"patcher\":{\"boxes\":[") + c.text + "],\"lines\":[{\"a\":" + c.text + "}]}}", 0, 0});
  Gen gen;
  for (int i = 0; i < 60; i++) {
    t_dictionary *d = gen.dict(1);
    std::string inner = written(d);
    object_free(d);
    cases.push_back({"{\"patcher\":{\"boxes\":[" + inner + "," + box + "],\"lines\":[" + inner + "]}}", 0, 0});
  }
  zek_patcher::JsonSymbolKeys names({gensym("id"), gensym("source")});
  for (const Case &c : cases) {
    for (const std::string &text : {c.text, c.text + "\x01"}) {
      Parsed whole = parse(text);
      zek_patcher::DeferredDocument doc;
      Parsed settled = deferred(text, &doc, true);
      EXPECT_EQ(settled.err, whole.err) << text;
      EXPECT_EQ(settled.value, whole.value) << text;
      EXPECT_EQ(settled.error, whole.error) << text;
      /* the machine's reading (after a byte the one pass refuses) waits for nothing */
      zek_patcher::DeferredDocument waiting;
      deferred(text, &waiting, false);
      bool machine = text.back() == '\x01';
      size_t objects = 0;
      for (const auto &s : waiting.boxes) objects += s.object;
      if (machine || c.boxes) EXPECT_EQ(objects, machine ? 0u : c.boxes) << text;
      objects = 0;
      for (const auto &s : waiting.lines) objects += s.object;
      if (machine || c.boxes) EXPECT_EQ(objects, machine ? 0u : c.lines) << text;
    }
  }
  /* elements read alone, the keys of the reading still in force */
  zek_patcher::DeferredDocument doc;
  std::string text = cases[0].text;
  t_object *r = jsonreader_new();
  t_atom result;
  ASSERT_EQ(doc.parse(r, text.data(), (long)text.size(), &result), 0);
  object_free(r);
  ASSERT_TRUE(atomisdictionary(&result));
  t_object *p = nullptr;
  ASSERT_EQ(dictionary_getdictionary((t_dictionary *)atom_getobj(&result), gensym("patcher"), &p), 0);
  EXPECT_EQ(doc.patcher, (t_dictionary *)p);
  EXPECT_EQ(render_dict((t_dictionary *)p), "{rect:[L0 L0 L1 L1] boxes:[] lines:[]}");
  ASSERT_EQ(doc.boxes.size(), 2u);
  {
    zek_patcher::JsonSymbolKeys none({gensym("zekclass")});
    t_dictionary *el = doc.element(doc.boxes[1]);
    ASSERT_NE(el, nullptr);
    EXPECT_EQ(render_dict(el), "{box:{id:Yobj-1 text:S\"+ 1\" patching_rect:[F1 L2 L3 L4]}}");
    object_free(el);
    el = doc.element(doc.lines[0]);
    ASSERT_NE(el, nullptr);
    EXPECT_EQ(render_dict(el), "{patchline:{source:[Yobj-1 L0] destination:[S\"obj-2\" L0]}}");
    object_free(el);
  }
  object_free(atom_getobj(&result));
  /* an error inside a waiting element: the whole reading's error line */
  for (const char *bad : {"{\"patcher\":{\"boxes\":[{\"box\":{\"id\":1,}}]}}", "{\"patcher\":{\"boxes\":[{\"a\":tru}]}}",
                          "{\"patcher\":{\"lines\":[1 2]}}", "{\"patcher\":{\"boxes\":[{\"a\":\"\\q\"}]}}"}) {
    zek_patcher::DeferredDocument waiting;
    Parsed got = deferred(bad, &waiting, false);
    Parsed whole = parse(bad);
    EXPECT_EQ(got.err, -1) << bad;
    EXPECT_EQ(got.error, whole.error) << bad;
    EXPECT_EQ(waiting.patcher, nullptr) << bad;
  }
}
