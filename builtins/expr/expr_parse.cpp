/* Expression compiler: tokenizer, bracket matcher and precedence parser.
   The read position is per thread, so expr_new may run on any thread; the
   token array is private to one compile. */
#include "builtins/expr/expr_lang.h"

#include <cstring>

// Compiles expression text into a flat prefix node list. ex_new drives three passes over one token
// array: ex_lex fills it by calling getoken until ET_END, ex_match rewrites it in place (linking
// brackets, resolving names, telling unary from binary minus), and ex_parse copies nodes out in
// prefix order. The passes must run in that order, since ex_parse relies on the group links and
// resolved names that ex_match leaves behind. Inlet kinds are recorded in exp_var along the way.
// This null record terminates lists and also temporarily cuts them during parsing.
const ex_ex s_ex_null = {{0}, ET_END};

namespace {
// Points into the caller's text without copying it, so that text must stay valid until ex_lex
// returns. ex_new resets it to null afterwards, and getoken refuses to run on null.
thread_local const char *s_ex_str; /* read position of this thread's compile */

constexpr long TOKEN_CHUNK = 200;

t_object *ob(t_expr *x) { return &x->exp_ob; }

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '#';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hexletter(char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The pointer member is cleared before the narrower one is written, so no stale bytes of an
// earlier value remain in the union. The other token writers follow the same pattern.
void set_op(ex_ex *t, long op) {
  t->ex_cont.v_ptr = nullptr;
  t->ex_cont.v_op = op;
  t->ex_type = ET_OP;
}

// Only meaningful for ET_OP tokens. OP_ADD is 0xB0011 and gives 0xB, OP_MUL is 0xC0014 and gives
// 0xC, so multiplication binds tighter. The low half merely keeps the codes distinct.
long prec(const ex_ex *t) { return t->ex_cont.v_op >> 16; }
bool is_unary(const ex_ex *t) {
  long op = t->ex_cont.v_op;
  return op == OP_UMINUS || op == OP_NOT || op == OP_LNOT;
}
bool is_op(const ex_ex *t, long op) { return t->ex_type == ET_OP && t->ex_cont.v_op == op; }

/* A quoted symbol: '"name"' or '"$sN"'.  p points at the opening quote. */
int get_quoted(t_expr *x, const char *p, ex_ex *eptr) {
  const char *q = p + 1;
  if (*q == '"' || *q == 0) {
    object_error(ob(x), "empty symbol: %s", q);
    return 1;
  }
  // The quoted content is read by getoken itself, so it must be exactly one name or one $s inlet.
  // With "a-b" the inner token is the name a, and the check for the closing quote then finds the
  // minus and fails.
  s_ex_str = q;
  ex_ex inner;
  if (getoken(x, &inner)) return 1;
  if (inner.ex_type == ET_STR) {
    char *name = inner.ex_cont.v_name;
    int bad = ex_getsym(name, eptr);
    // The inner token owns its text, and this is the only place that can release it, because inner
    // never enters the token list.
    sysmem_freeptr(name);
    if (bad) {
      object_error(ob(x), "getoken: problms with ex_getsym");
      return 1;
    }
    eptr->ex_type = ET_SYM;
  } else if (inner.ex_type == ET_SI) {
    eptr->ex_cont.v_ptr = nullptr;
    eptr->ex_cont.v_int = inner.ex_cont.v_int;
    // The slot in exp_var stays declared as ET_SI. One inlet can therefore serve both as a quoted
    // symbol and as a table name without a type conflict.
    eptr->ex_type = ET_VSYM;
  } else {
    while (*q == ' ' || *q == '\t') q++;
    object_error(ob(x), "bad symbol name: %s", q);
    return 1;
  }
  if (*s_ex_str != '"') {
    object_error(ob(x), "missing '\"'");
    return 1;
  }
  s_ex_str++;
  return 0;
}

/* An inlet: '$' then i, f, s or ~ and a number 1-9.  p points at '$'. */
int get_inlet(t_expr *x, const char *p, ex_ex *eptr) {
  const char *q = p + 1;
  int32_t kind;
  switch (*q) {
    case 'i': case 'I': kind = ET_II; break;
    case 'f': case 'F': kind = ET_FI; break;
    case 's': case 'S': kind = ET_SI; break;
    case '~': kind = ET_VI; break;
    default:
      object_error(ob(x), "syntax error %s", q);
      return 1;
  }
  q++;
  t_atom_long n;
  int32_t nkind;
  const char *end = atoif(x, q, &n, &nkind);
  if (!end) return 1;
  if (nkind != ET_INT) {
    object_error(ob(x), "syntax error %s", q);
    return 1;
  }
  // A missing number is caught here as well: atoif reads no digits and yields the integer 0, which
  // is below 1.
  if (n < 1 || n > EX_NSLOTS) {
    object_error(ob(x), "inlet out of range: %s", p);
    return 1;
  }
  // The first use of an inlet fixes its kind, and later uses must agree: '$i1 + $f1' fails. Type 0
  // means undeclared, and ex_new does not clear exp_var, so the slots have to be zeroed before
  // compiling.
  ex_ex *slot = &x->exp_var[n - 1];
  if (slot->ex_type == 0) {
    slot->ex_type = kind;
  } else if (slot->ex_type != kind) {
    object_error(ob(x), "inlets can only have one type: %s", p);
    return 1;
  }
  eptr->ex_cont.v_ptr = nullptr;
  // Tokens carry the zero-based slot index, so $i3 is stored as 2.
  eptr->ex_cont.v_int = n - 1;
  eptr->ex_type = kind;
  s_ex_str = end;
  return 0;
}

// Copies a run of name characters into text owned by the token. A name cannot begin with a digit,
// because getoken sends those to atoif first. A character that starts no token at all also ends up
// here, as an empty run, and is reported as a syntax error.
int get_name(t_expr *x, const char *p, ex_ex *eptr) {
  const char *q = p;
  while (is_name_char(*q)) q++;
  if (q == p) {
    object_error(ob(x), "syntax error %s", p);
    return 1;
  }
  size_t len = (size_t)(q - p);
  char *name = (char *)sysmem_newptr((long)len + 1);
  if (!name) {
    object_error(ob(x), "out of memory");
    return 1;
  }
  memcpy(name, p, len);
  name[len] = 0;
  eptr->ex_cont.v_name = name;
  eptr->ex_type = ET_STR;
  s_ex_str = q;
  return 0;
}

/* Posts the tokens from a failing position, then an empty line. */
int parse_fail_at(ex_ex *at) {
  ex_print(at);
  return 0;
}

/* Parses the tokens of a group with its closer standing in for the end. */
ex_ex *parse_group(t_expr *x, ex_ex *first, ex_ex *close, ex_ex *out, long *argc) {
  // The closer is put back even when parsing fails, so the enclosing level and its error output
  // see the whole group. An error raised inside the group prints only as far as the cut.
  ex_ex saved = *close;
  *close = s_ex_null;
  ex_ex *r = ex_parse(x, first, out, argc);
  *close = saved;
  return r;
}
}  // namespace

void set_tokens(const char *text) { s_ex_str = text; }

const char *ex_symname(t_symbol *s) { return s ? s->s_name : ""; }

// Writes only the symbol; the caller sets the type. Because the value shares its storage with
// v_name, a caller must keep its own pointer to the name in order to free it.
int ex_getsym(const char *text, ex_ex *token) {
  t_symbol *s = gensym(text);
  token->ex_cont.v_sym = s;
  return s ? 0 : 1;
}

/* The error quotes the number's own text: its run of letters, digits and
   points, not the rest of the expression. */
void number_error(t_expr *x, const char *text) {
  size_t n = 0;
  while (text[n] && (is_digit(text[n]) || text[n] == '.' || (text[n] >= 'a' && text[n] <= 'z') ||
                     (text[n] >= 'A' && text[n] <= 'Z')))
    n++;
  object_error(ob(x), "expr: syntax error %.*s", (int)n, text);
}

// Reads an unsigned number and returns the position after it, or null once an error has been
// reported. A minus sign is never part of the number; it arrives as a separate operator token.
const char *atoif(t_expr *x, const char *text, t_atom_long *value, int32_t *kind) {
  const char *p = text;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    // Hex digits accumulate modulo 2^32, so 0xFFFFFFFF becomes -1 and longer numbers keep their
    // low 32 bits.
    uint32_t v = 0;
    for (p += 2;; p++) {
      char c = *p;
      if (is_digit(c)) v = v * 16u + (uint32_t)(c - '0');
      else if (c >= 'a' && c <= 'f') v = v * 16u + (uint32_t)(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v = v * 16u + (uint32_t)(c - 'A' + 10);
      else if (c == '.') {
        number_error(x, text);
        return nullptr;
      } else break;
    }
    *value = (t_atom_long)v;
    *kind = ET_INT;
    return p;
  }
  /* Both forms accumulate as they go: the integer wraps at 32 bits, the
     float keeps single precision at every step. */
  uint32_t iv = 0;
  // Both values are built together because the point may come after any number of digits. For 2.5,
  // fv reaches 2, the point is seen, div becomes 10 and fv becomes 2.5. Without a point fv is
  // dropped and iv is returned.
  float fv = 0.f, div = 1.f;
  bool point = false;
  for (;; p++) {
    char c = *p;
    if (is_digit(c)) {
      if (!point) {
        iv = iv * 10u + (uint32_t)(c - '0');
        fv = fv * 10.f + (float)(c - '0');
      } else {
        div *= 10.f;
        fv += (float)(c - '0') / div;
      }
    } else if (c == '.') {
      if (point) {
        number_error(x, text);
        return nullptr;
      }
      // A lone point is accepted and gives the float 0.
      point = true;
    } else if (is_hexletter(c)) {
      // A letter from a to f directly after decimal digits is an error rather than the start of a
      // name. This also rules out exponents: 1e5 is rejected.
      number_error(x, text);
      return nullptr;
    } else break;
  }
  if (point) {
    // The float travels as its bit pattern in the integer result. getoken stores those bits
    // through v_int, and they are later read back through v_flt, so the kind must always accompany
    // the value.
    memcpy(value, &fv, sizeof fv);
    *kind = ET_FLT;
  } else {
    *value = (t_atom_long)iv;
    *kind = ET_INT;
  }
  return p;
}

// Reads one token at the shared position and moves past it; returns 1 after reporting an error. At
// the end of the text it yields ET_END without advancing. A failed call leaves no owned name in
// eptr, which lets ex_lex leave that entry out when it frees the list.
int getoken(t_expr *x, ex_ex *eptr) {
  const char *p = s_ex_str;
  if (!p) {
    object_error(ob(x), "getoken: expression string not set\n");
    return 1;
  }
  while (*p == ' ' || *p == '\t') p++;
  s_ex_str = p;
  eptr->ex_cont.v_ptr = nullptr;
  if (!*p) {
    eptr->ex_type = ET_END;
    return 0;
  }
  long op = 0;
  int len = 1;
  switch (*p) {
    case '!': if (p[1] == '=') op = OP_NE, len = 2; else op = OP_LNOT; break;
    case '=':
      if (p[1] != '=') {
        object_error(ob(x), " =");
        return 1;
      }
      op = OP_EQ, len = 2;
      break;
    case '<':
      if (p[1] == '<') op = OP_SL, len = 2;
      else if (p[1] == '=') op = OP_LE, len = 2;
      else op = OP_LT;
      break;
    case '>':
      if (p[1] == '=') op = OP_GE, len = 2;
      else if (p[1] == '>') op = OP_SR, len = 2;
      else op = OP_GT;
      break;
    case '&': if (p[1] == '&') op = OP_LAND, len = 2; else op = OP_AND; break;
    case '|': if (p[1] == '|') op = OP_LOR, len = 2; else op = OP_OR; break;
    case '%': op = OP_MOD; break;
    case '(': op = OP_LP; break;
    case ')': op = OP_RP; break;
    case '*': op = OP_MUL; break;
    case '+': op = OP_ADD; break;
    case ',': op = OP_COMMA; break;
    // Always the binary code here. ex_match changes it to OP_UMINUS where no left operand precedes
    // it, which needs a view of the previous token.
    case '-': op = OP_SUB; break;
    case '/': op = OP_DIV; break;
    case '[': op = OP_LB; break;
    case ']': op = OP_RB; break;
    case '^': op = OP_XOR; break;
    case '~': op = OP_NOT; break;
    case ';':
      object_error(ob(x), "expr: ';' not implemented\n");
      return 1;
    case '$': return get_inlet(x, p, eptr);
    case '"': return get_quoted(x, p, eptr);
    default:
      if (is_digit(*p) || *p == '.') {
        t_atom_long v;
        int32_t kind;
        const char *end = atoif(x, p, &v, &kind);
        if (!end) return 1;
        eptr->ex_cont.v_int = v;
        eptr->ex_type = kind;
        s_ex_str = end;
        return 0;
      }
      return get_name(x, p, eptr);
  }
  set_op(eptr, op);
  s_ex_str = p + len;
  return 0;
}

// Goes by count rather than by the terminator. Only ET_STR entries own text; names that ex_match
// resolved were freed there and their type changed, so this is correct after a partial match too.
void ex_freetokens(ex_ex *tokens, long count) {
  if (!tokens) return;
  for (long i = 0; i < count; i++)
    if (tokens[i].ex_type == ET_STR) sysmem_freeptr(tokens[i].ex_cont.v_name);
  sysmem_freeptr(tokens);
}

// Returns an owned array whose last entry is ET_END, with that entry included in count. Later
// passes look one token ahead without a bounds check and depend on this terminator.
ex_ex *ex_lex(t_expr *x, long *count) {
  long cap = TOKEN_CHUNK, n = 0;
  ex_ex *list = (ex_ex *)sysmem_newptr(cap * (long)sizeof(ex_ex));
  if (!list) {
    object_error(ob(x), "out of memory");
    return nullptr;
  }
  for (;;) {
    // Room is made before the read, so getoken always writes into an allocated entry.
    if (n == cap) {
      ex_ex *grown = (ex_ex *)sysmem_resizeptr(list, (cap + TOKEN_CHUNK) * (long)sizeof(ex_ex));
      if (!grown) {
        ex_freetokens(list, n);
        object_error(ob(x), "out of memory");
        return nullptr;
      }
      list = grown;
      cap += TOKEN_CHUNK;
    }
    if (getoken(x, &list[n])) {
      ex_freetokens(list, n);
      return nullptr;
    }
    if (list[n++].ex_type == ET_END) break;
  }
  *count = n;
  return list;
}

// Linear, case-sensitive search up to the entry with a null name. The result points into the
// static table, so nodes may keep it without owning it.
const ex_funcs *find_func(const char *name) {
  for (const ex_funcs *f = g_ex_funcs; f->f_name; f++)
    if (!strcmp(f->f_name, name)) return f;
  return nullptr;
}

// Walks one bracket level and returns its closer, or the ET_END token at the top level, where
// expected is 0. Nested groups are handled by recursion. It may run only once over an array:
// already converted tokens such as ET_LP or ET_TBL are reported as unexpected.
ex_ex *ex_match(t_expr *x, ex_ex *tokens, long expected) {
  for (ex_ex *t = tokens;; t++) {
    switch (t->ex_type) {
      case ET_END:
        if (expected) {
          object_error(ob(x), "open %s not matched", expected == OP_RP ? "parenthesis" : "bracket");
          return nullptr;
        }
        return t;
      case ET_OP: {
        long op = t->ex_cont.v_op;
        if (op == OP_LP || op == OP_LB) {
          ex_ex *close = ex_match(x, t + 1, op == OP_LP ? OP_RP : OP_RB);
          if (!close) return nullptr;
          t->ex_type = op == OP_LP ? ET_LP : ET_LB;
          t->ex_cont.v_ptr = close;
          // Resuming at the closer skips the group just handled. The closer stays an ET_OP token,
          // which the minus test below relies on.
          t = close;
        } else if (op == OP_RP || op == OP_RB) {
          if (op == expected) return t;
          if (expected) {
            object_error(ob(x), "parenthesis or brackets not matched");
            return nullptr;
          }
        } else if (op == OP_SUB) {
          // Minus is unary at the start of a level or after an operator other than a closer. In
          // '(1) - 2' it follows ')' and stays binary; in '2 * -1' it follows '*' and becomes
          // unary.
          if (t == tokens || ((t - 1)->ex_type == ET_OP && !is_op(t - 1, OP_RP) && !is_op(t - 1, OP_RB)))
            t->ex_cont.v_op = OP_UMINUS;
        }
        break;
      }
      case ET_STR: {
        char *name = t->ex_cont.v_name;
        // The lookahead works because the next token has not been visited yet and still is a plain
        // bracket operator.
        if (is_op(t + 1, OP_LB)) {
          if (ex_getsym(name, t)) {
            // ex_getsym has overwritten the shared storage, so the name is put back for
            // ex_freetokens to release. The type is still ET_STR at this point.
            t->ex_cont.v_name = name;
            object_error(ob(x), "problems with ex_getsym");
            return nullptr;
          }
          sysmem_freeptr(name);
          t->ex_type = ET_TBL;
        } else if (is_op(t + 1, OP_LP)) {
          const ex_funcs *f = find_func(name);
          if (!f) {
            object_error(ob(x), "function %s not found", name);
            return nullptr;
          }
          sysmem_freeptr(name);
          t->ex_cont.v_func = f;
          t->ex_type = ET_FUNC;
        } else {
          object_error(ob(x), "bad string \"%s\"", name);
          return nullptr;
        }
        break;
      }
      case ET_INT: case ET_FLT: case ET_SYM: case ET_VSYM:
      case ET_II: case ET_FI: case ET_SI: case ET_VI:
        break;
      case ET_TBL: case ET_FUNC: case ET_LP: case ET_LB:
        object_error(ob(x), "ex_match: unexpected type, %ld", (long)t->ex_type);
        return nullptr;
      default:
        object_error(ob(x), "ex_match: bad type\n");
        return nullptr;
    }
  }
}

#define PARSE_FAIL(at, ...)                 \
  do {                                      \
    object_error(ob(x), __VA_ARGS__);       \
    parse_fail_at(at);                      \
    return nullptr;                         \
  } while (0)

// Parses the tokens from first up to ET_END, writes their nodes at out and returns the position
// after the last one, or null on error. It finds the loosest operator of the level, emits it, then
// recurses into the left and right parts: '1 + 2 * 3' becomes + 1 * 2 3. argc counts commas and is
// null outside function arguments, which is how commas and symbols are refused there.
ex_ex *ex_parse(t_expr *x, ex_ex *first, ex_ex *out, long *argc) {
  ex_ex *lowest = nullptr;
  long lowest_item = 0, items = 0;
  // Items are what this level sees: a bracketed group, a table with its index or a call with its
  // arguments counts as one, since the loop jumps to the token after the closer.
  for (ex_ex *t = first; t->ex_type != ET_END; items++) {
    ex_ex *after;
    switch (t->ex_type) {
      case ET_OP: {
        ex_ex *next = t + 1;
        if (t->ex_cont.v_op == OP_COMMA) {
          if (items == 0 || !argc || next->ex_type == ET_END) PARSE_FAIL(t, "illegal comma");
        } else if (next->ex_type == ET_END) {
          PARSE_FAIL(t, "missing operand");
        }
        // With equal precedence the later operator wins, which makes binary operators group to the
        // left: '8 - 3 - 2' splits at the second minus and gives - - 8 3 2, that is 3.
        if (!lowest || prec(t) <= prec(lowest)) lowest = t, lowest_item = items;
        after = next;
        break;
      }
      case ET_TBL: case ET_SI: {
        ex_ex *grp = t + 1;
        if (grp->ex_type != ET_LB) PARSE_FAIL(t, "tables need left bracket");
        ex_ex *close = grp->ex_cont.v_ptr;
        // Only a table access that fills the whole level is emitted here. Otherwise it is an
        // operand of some operator, and the recursion reaches it again once it stands alone.
        if (items == 0 && (close + 1)->ex_type == ET_END) {
          *out = *t;
          return parse_group(x, grp + 1, close, out + 1, nullptr);
        }
        after = close + 1;
        break;
      }
      case ET_FUNC: {
        ex_ex *grp = t + 1;
        if (grp->ex_type != ET_LP) PARSE_FAIL(t, "ex_parse: no parenthesis\n");
        ex_ex *close = grp->ex_cont.v_ptr;
        if (items == 0 && (close + 1)->ex_type == ET_END) {
          if (grp + 1 == close) PARSE_FAIL(t, "missing argument");
          const ex_funcs *f = t->ex_cont.v_func;
          *out = *t;
          // Each comma separates two arguments, so f(2, 3) counts one comma and has two arguments.
          // The empty list is rejected above because it would otherwise count as one.
          long commas = 0;
          ex_ex *r = parse_group(x, grp + 1, close, out + 1, &commas);
          if (!r) return nullptr;
          if (commas + 1 != f->f_argc) PARSE_FAIL(t, "function \"%s\" needs %ld arguments", f->f_name, f->f_argc);
          return r;
        }
        after = close + 1;
        break;
      }
      case ET_SYM: case ET_VSYM:
        // Parentheses pass a null argc, so a symbol must be a direct argument: f("a") passes this
        // test, f(("a")) does not.
        if (!argc) PARSE_FAIL(t, "symbols allowed for functions only");
        [[fallthrough]];
      case ET_INT: case ET_FLT: case ET_II: case ET_FI: case ET_VI:
        if (items == 0 && (t + 1)->ex_type == ET_END) {
          *out = *t;
          return out + 1;
        }
        after = t + 1;
        break;
      case ET_LP: case ET_LB: {
        ex_ex *close = t->ex_cont.v_ptr;
        if (items == 0 && (close + 1)->ex_type == ET_END) {
          if (t + 1 == close) PARSE_FAIL(t, "empty \"%s\"", t->ex_type == ET_LP ? "()" : "[]");
          // Grouping brackets produce no node, as prefix order already expresses the nesting.
          return parse_group(x, t + 1, close, out, nullptr);
        }
        after = close + 1;
        break;
      }
      default:
        PARSE_FAIL(t, "ex_parse: type = 0x%lx\n", (long)t->ex_type);
    }
    t = after;
  }
  if (!lowest) PARSE_FAIL(first, "missing operation");
  // Two items can only be a prefix operator and its operand, as in '-5'.
  if (items == 2) {
    if (lowest_item != 0) PARSE_FAIL(first, "ex_parse: unary operator should be first");
    if (!is_unary(lowest)) PARSE_FAIL(first, "not a uniary operator");
    *out = *lowest;
    return ex_parse(x, lowest + 1, out + 1, argc);
  }
  if (lowest_item == 0) PARSE_FAIL(first, "missing operand");
  // A comma reaches this point only with a non-null argc, as checked in the loop. It emits no
  // node, so the arguments simply follow each other after the function node.
  if (lowest->ex_cont.v_op == OP_COMMA) ++*argc;
  else *out++ = *lowest;
  /* cut the level at the operator for the left part */
  ex_ex saved = *lowest;
  *lowest = s_ex_null;
  // The left part ends at the cut, and r is where the right part's nodes must begin.
  ex_ex *r = ex_parse(x, first, out, argc);
  *lowest = saved;
  if (!r) return nullptr;
  /* a one-operand operator with a left operand ('1 ~ 2') would take only
     the left one and drop the rest unseen */
  if (is_unary(lowest)) PARSE_FAIL(first, "ex_parse: unary operator should be first");
  return ex_parse(x, lowest + 1, r, argc);
}

namespace {
// Null for an unknown code, which ex_print then shows in hex.
const char *op_text(long op) {
  switch (op) {
    case OP_SEMI: return ";";
    case OP_COMMA: return ",";
    case OP_LOR: return "||";
    case OP_LAND: return "&&";
    case OP_OR: return "|";
    case OP_XOR: return "^";
    case OP_AND: return "&";
    case OP_NE: return "!=";
    case OP_EQ: return "==";
    case OP_GE: return ">=";
    case OP_GT: return ">";
    case OP_LE: return "<=";
    case OP_LT: return "<";
    case OP_SR: return ">>";
    case OP_SL: return "<<";
    case OP_SUB: return "-";
    case OP_ADD: return "+";
    case OP_MOD: return "%";
    case OP_DIV: return "/";
    case OP_MUL: return "*";
    case OP_UMINUS: return "-";
    case OP_NOT: return "~";
    case OP_LNOT: return "!";
    case OP_RB: return "]";
    case OP_LB: return "[";
    case OP_RP: return ")";
    case OP_LP: return "(";
    default: return nullptr;
  }
}
}  // namespace

void ex_print(ex_ex *t) {
  for (; t->ex_type != ET_END; t++) {
    /* only the member the token's type holds is read */
    switch (t->ex_type) {
      case ET_INT: post("%ld ", (long)t->ex_cont.v_int); break;
      case ET_FLT: post("%f ", (double)t->ex_cont.v_flt); break;
      case ET_OP: {
        const char *s = op_text(t->ex_cont.v_op);
        if (s) post("%s", s);
        else post("ex_print: bad op 0x%lx", t->ex_cont.v_op);
        break;
      }
      case ET_STR: post("%s ", t->ex_cont.v_name); break;
      case ET_FUNC: post("%s ", t->ex_cont.v_func->f_name); break;
      case ET_TBL: post("%s \"%s\"", ex_symname(t->ex_cont.v_sym), ex_symname(t->ex_cont.v_sym)); break;
      case ET_SYM: post("\"%s\" ", ex_symname(t->ex_cont.v_sym)); break;
      case ET_VSYM: post("\"$s%ld \"", (long)t->ex_cont.v_int); break;
      case ET_LP: post("("); break;
      case ET_LB: post("["); break;
      case ET_II: post("$i%ld ", (long)t->ex_cont.v_int); break;
      case ET_FI: post("$f%ld ", (long)t->ex_cont.v_int); break;
      case ET_SI: post("$s%ld ", (long)t->ex_cont.v_int); break;
      case ET_VI: post("$~%ld ", (long)t->ex_cont.v_int); break;
      default: post("ex_print: bad type 0x%lx", (long)t->ex_type); break;
    }
  }
  post("%s", "");
}

// Returns 0 with an owned list in exp_stack, or 1 with exp_stack null.
int ex_new(t_expr *x, const char *text) {
  x->exp_stack = nullptr;
  if (!text) return 1;
  set_tokens(text);
  long count = 0;
  ex_ex *tokens = ex_lex(x, &count);
  set_tokens(nullptr);
  if (!tokens) return 1;
  // Each token yields at most one node and the ET_END entry leaves room for the terminator, so
  // count entries always suffice.
  ex_ex *nodes = (ex_ex *)sysmem_newptrclear(count * (long)sizeof(ex_ex));
  if (!nodes) {
    object_error(ob(x), "out of memory");
    ex_freetokens(tokens, count);
    return 1;
  }
  ex_ex *end = nullptr;
  if (ex_match(x, tokens, 0)) end = ex_parse(x, tokens, nodes, nullptr);
  if (end) *end = s_ex_null;
  // The nodes are copies and hold no token text, so the tokens can go whether or not parsing
  // succeeded.
  ex_freetokens(tokens, count);
  if (!end) {
    sysmem_freeptr(nodes);
    return 1;
  }
  x->exp_stack = nodes;
  return 0;
}
