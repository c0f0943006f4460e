/* Private: the text form's pieces shared by message lists, box text and
   atom text: the tokenizer with its rule sets, escaping and float text. */
#ifndef ZEK_KERNEL_CMDLEX_H
#define ZEK_KERNEL_CMDLEX_H

#include <string>
#include <string_view>

#include "zek/zek.h"

enum { CMDLEX_TOKENSIZE = 32768, CMDLEX_MAXTOKEN = CMDLEX_TOKENSIZE - 1 };

/* Whether the old rules take the bytes 0xD4/0xD5 as quotes: never (UTF-8
   text), always (text that is not UTF-8), or where such a byte does not
   start a two-byte UTF-8 character. */
enum { CMDLEX_MACQ_NEVER = 0, CMDLEX_MACQ_ALWAYS = 1, CMDLEX_MACQ_LOCAL = 2 };

/* One token of text[*pos..len) into a; 1 when an atom was read.  buf holds
   CMDLEX_TOKENSIZE bytes. */
short cmdlex_readatom(char *buf, const char *text, long *pos, long len, t_atom *a, bool oldrules,
                      int macquotes);
bool cmdlex_oldrules();

/* True when the tokenizer would read the whole text as a number. */
bool cmdlex_readsasnumber(std::string_view s);

/* The escaped and quoted word of a symbol's text, appended to out. */
void cmdlex_appendsymbol(std::string &out, const char *name);
/* The word of a dollar symbol's text (without its "$"), appended to out. */
void cmdlex_appenddollarsymbol(std::string &out, const char *name);
/* Slashing alone: appends the slashed text and returns true, or returns
   false (and appends nothing) when slashing does not apply. */
bool cmdlex_slash(std::string &out, const char *name);
/* The symbol of a text with each backslash removed and the character after
   it kept; the symbol itself when it holds none. */
t_symbol *cmdlex_unslash(t_symbol *s);

/* "%f" of a value in the C locale, then the float text rules. */
void cmdlex_appendfloat(std::string &out, double value);

/* The word of one atom as message text; objects print their class name. */
void cmdlex_appendword(std::string &out, const t_atom &a);

/* The printed text of atoms: single spaces, "," sticking to the word
   before it, ";" ending a line with a carriage return. */
void cmdlex_appendatoms(std::string &out, long ac, const t_atom *av);

/* Copies text into a caller's handle; 0, or 1 with the handle cut to one
   byte and *len 0 when it cannot grow. */
long cmdlex_tohandle(const std::string &text, t_handle out, long *len);

/* The text to tokenize: the bytes themselves when they are UTF-8, else a
   converted copy (Mac Roman) with single quotation marks made double
   quotes.  ok is false when the conversion failed. */
struct CmdlexSource {
  const char *text = nullptr;
  long len = 0;
  bool ok = true;
  bool valid_utf8 = true;
  char *copy = nullptr;
  CmdlexSource(const char *t, long n);
  ~CmdlexSource();
  CmdlexSource(const CmdlexSource &) = delete;
  CmdlexSource &operator=(const CmdlexSource &) = delete;
};

#endif
