/* Searching the documentation: four queries on the documentation
   database (the typed text only ever travels as a bound parameter), a
   results page in which every text from the user or the database is
   escaped, written into a per-user temporary tree that no one else can
   reach, never through a link.  Main thread. */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dialogs/web/docwindow.h"

namespace zek::docs {

namespace {

// Looks a text up in the documentation database and turns the rows into an HTML page on disk.
// run_search fills one set of rows for each role, results_page renders them with html_escape and
// search_snippet, and write_results stores the lines in the folder that results_folder has made
// and checked. Nothing is kept in memory between calls; what the steps share is the directory
// tree, whose depth the page's stylesheet link and write_results both count on. The page numbered
// 1 also brings the stylesheets into that tree, so later pages rely on it having been written.
t_symbol *S(const char *s) { return gensym(s); }

// Both are counted in bytes, not characters.
enum { SNIPPET_BACK = 50, SNIPPET_LENGTH = 150 };

bool valid_utf8(const std::string &s) { return charset_isvalidutf8(s.data(), (long)s.size(), nullptr) != 0; }

/* the old single-byte punctuation some documents still hold */
std::string legacy_punctuation(const std::string &s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    switch ((unsigned char)ch) {
      case 0xCA: out += ' '; break;
      case 0xD1: out += '-'; break;
      case 0xD2:
      case 0xD3: out += '"'; break;
      case 0xD4:
      case 0xD5: out += '\''; break;
      default: out += ch;
    }
  }
  return out;
}

// A slash is escaped too, so the result always stands as a single path part. The unsigned type
// keeps isalnum within its range and c >> 4 within 0 to 15: a space, 0x20, gives "%20".
std::string url_escape(const std::string &s) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (isalnum(c) || strchr("-._~", c)) {
      out += (char)c;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string col(const std::vector<std::string> &row, size_t i) { return i < row.size() ? row[i] : std::string(); }

bool safe_dir(const std::string &path) {
  // An existing name is accepted here and judged below. lstat does not follow links, so a link to
  // a directory fails the S_ISDIR test, as does a directory owned by another user.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  // An older directory open to others is narrowed: 0755 & 077 is 055, not zero, so it is set to
  // 0700.
  if ((st.st_mode & 077) && chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

int create_exclusive(const std::string &path) {
  // O_EXCL makes open fail on any existing name, links included, so a descriptor from here belongs
  // to a file created by this call. There is one retry; after that the caller gets -1.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  /* an older page of the same number (or anything else at the name) goes;
     unlink removes a link itself, never what it points to */
  if (fd < 0 && errno == EEXIST && unlink(path.c_str()) == 0)
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  return fd;
}

void copy_file(const std::string &from, const std::string &to) {
  // The source is opened first, so when it is missing an older copy at the target stays untouched.
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  int out = create_exclusive(to);
  if (out >= 0) {
    char buf[8192];
    ssize_t n;
    while ((n = read(in, buf, sizeof buf)) > 0)
      if (write(out, buf, (size_t)n) != n) break;
    close(out);
  }
  close(in);
}

void copy_support_files(const std::string &root) {
  char name[ZEK_PATH_CHARS] = "_qrl_common.css";
  short id = 0;
  t_fourcc type = 0;
  char full[ZEK_PATH_CHARS], native[ZEK_PATH_CHARS];
  // If any of the three steps fails, nothing is copied.
  if (locatefile_extended(name, &id, &type, nullptr, 0) || path_topathname(id, name, full) ||
      path_nameconform(full, native, 3, 3))
    return;
  std::string support = native;
  // The folder where the stylesheet was found is the base for the other source paths.
  support = support.substr(0, support.rfind('/'));
  struct Copy {
    const char *from, *to;
  } copies[] = {
      {"/_qrl_common.css", ""},
      {"/_qrl_common.xml", "/docwindow"},
      {"/_qrl_common.xsl", "/docwindow"},
      {"/_qrl_platform.xsl", "/docwindow"},
      {"/vignettes/_qrl_vig_common.xsl", "/docwindow/search"},
      {"/vignettes/core/_qrl_vig.xsl", "/docwindow/search"},
  };
  for (const Copy &c : copies) {
    std::string from = support + c.from;
    // The last part of the source, slash included, is put behind the target folder:
    // "/vignettes/core/_qrl_vig.xsl" lands in root + "/docwindow/search/_qrl_vig.xsl". The target
    // folders must exist already; results_folder makes them.
    copy_file(from, root + c.to + from.substr(from.rfind('/')));
  }
}

}  // namespace

std::string html_escape(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  // Both kinds of quote are replaced, so the result also fits inside a quoted attribute.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string search_snippet(const std::string &content, const std::string &text) {
  // This search is exact, while LIKE in SQLite ignores ASCII case by default and honours
  // wildcards. A row can therefore match the query and have no hit here; its snippet then begins
  // at the start of the content.
  size_t p = text.empty() ? std::string::npos : content.find(text);
  if (p == std::string::npos) p = 0;
  size_t start = p;
  // Steps back from the match to the nearest capital letter, trying the match position itself and
  // at most 49 bytes before it; without one the snippet starts at the match. The test comes before
  // the decrement, so index 0 is still tried and the unsigned i ends the loop properly.
  for (size_t i = p + 1, steps = 0; i-- > 0 && steps < SNIPPET_BACK; steps++)
    if (content[i] >= 'A' && content[i] <= 'Z') {
      start = i;
      break;
    }
  std::string s = content.substr(start);
  if (s.size() >= SNIPPET_LENGTH && content.size() - p > SNIPPET_LENGTH) {
    // The length counts from the match, not from start, and the cut falls on a space. With the
    // match at 400, a capital at 380 and the first space from 550 on at 553, s holds bytes 380 to
    // 552, 173 in all, and gets the dots.
    size_t space = content.find(' ', p + SNIPPET_LENGTH);
    if (space != std::string::npos) s = content.substr(start, space - start);
  }
  if (s.size() > SNIPPET_LENGTH) s += " ...";
  for (char &c : s)
    if (c == '\t' || c == '\n') c = ' ';
  // Only text that is not valid UTF-8 is converted, because in valid UTF-8 the same byte values
  // begin two-byte characters.
  if (!valid_utf8(s)) s = legacy_punctuation(s);
  /* matches are found in the plain text, so no entity is ever cut */
  std::string out;
  size_t at = 0;
  // An empty text would be found at the same place forever, hence the guard.
  while (!text.empty()) {
    size_t hit = s.find(text, at);
    if (hit == std::string::npos) break;
    out += html_escape(s.substr(at, hit - at));
    out += "<strong>" + html_escape(text) + "</strong>";
    at = hit + text.size();
  }
  out += html_escape(s.substr(at));
  return out;
}

std::vector<std::string> results_page(const std::string &text, const SearchRows (&roles)[ROLE_COUNT],
                                      const FileToURL &tourl) {
  // The order must match the ROLE_ values, which index this array.
  static const char *const headings[ROLE_COUNT] = {"Vignettes", "Tutorials", "Reference Pages", "Help Patchers"};
  std::vector<std::string> lines;
  // The stylesheet link climbs from results over search and docwindow to the root, where
  // copy_support_files puts the file.
  lines.push_back(
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
      "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\t\t"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\">\t\t<head>\t\t\t"
      "<meta http-equiv='Content-Type' content='text/html; charset=UTF-8' />\t\t\t"
      "<title>Search Results</title>\t\t\t"
      "<link rel='stylesheet' href='../../../_qrl_common.css' type='text/css' />\t\t"
      "</head>\t\t<body>");
  lines.push_back("<div class='basestyle'>");
  lines.push_back("<div class='searchresults'>");
  lines.push_back("\t<div class='bodytext'>");
  long total = 0;
  for (const SearchRows &r : roles) total += (long)r.rows.size();
  lines.push_back("\t\t " + std::to_string(total) + " total search results");
  lines.push_back("\t</div>");
  for (int role = 0; role < ROLE_COUNT; role++) {
    const auto &rows = roles[role].rows;
    if (rows.empty()) continue;
    lines.push_back(std::string("\t<div class='header2'>") + headings[role] + " (" + std::to_string(rows.size()) +
                    " results)</div>");
    lines.push_back("\t<ul>");
    for (const auto &row : rows) {
      if (role == ROLE_HELPFILE) {
        std::string file = url_escape(col(row, 1));
        lines.push_back("\t\t<li><a href=\"" + html_escape("zek:openfilefront/" + file + "/" + file) + "\">" +
                        html_escape(col(row, 0)) + "</a></li>");
        continue;
      }
      std::string url;
      if (!tourl(col(row, 1), url)) continue;
      lines.push_back("\t\t<li><a href=\"" + html_escape(url) + "\">" + html_escape(col(row, 0)) + "</a>");
      // The snippet comes back already escaped, with its own strong tags; escaping it again would
      // show those tags as text.
      lines.push_back("\t\t<p>" + search_snippet(col(row, 2), text) + "</p></li>");
    }
    lines.push_back("\t</ul>");
  }
  lines.push_back("</div></div></body></html>");
  return lines;
}

std::string results_folder() {
  const char *tmp = getenv("TMPDIR");
  // A relative or empty TMPDIR is ignored in favour of /tmp.
  std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
  std::string root = base + "/zek-" + std::to_string((unsigned long)geteuid());
  std::string path = root;
  if (!safe_dir(path)) return "";
  // Made from the outside in, each level checked before the next is created inside it. For user
  // 501 under /tmp the result is "/tmp/zek-501/docwindow/search/results".
  for (const char *sub : {"/docwindow", "/search", "/results"}) {
    path += sub;
    if (!safe_dir(path)) return "";
  }
  return path;
}

std::string write_results(const std::vector<std::string> &lines, long number, const std::string &folder) {
  std::string name = "searchresults" + std::to_string(number) + ".html";
  std::string path = folder + "/" + name;
  // An empty folder, which is what results_folder returns on failure, takes the same error path as
  // a failed create.
  int fd = folder.empty() ? -1 : create_exclusive(path);
  if (fd < 0) {
    cpost("docwindow: %s - error %d creating temp file", name.c_str(), errno);
    return "";
  }
  long written = 0;
  for (const std::string &l : lines) {
    std::string line = l + "\n";
    if (write(fd, line.data(), line.size()) != (ssize_t)line.size()) {
      cpost("docwindow: error writing search results (%d)", errno);
      continue;
    }
    written += (long)line.size();
  }
  if (ftruncate(fd, written) != 0) {
    cpost("docwindow: %s - error %d creating eof", name.c_str(), errno);
    close(fd);
    return "";
  }
  close(fd);
  if (number == 1) {
    // The folder must end in exactly this tail, as a path from results_folder does, since only its
    // length is taken off.
    std::string root = folder.substr(0, folder.size() - strlen("/docwindow/search/results"));
    copy_support_files(root);
  }
  return path;
}

bool run_search(const std::string &text, SearchRows (&roles)[ROLE_COUNT]) {
  static const char *const names[ROLE_COUNT] = {"vignette", "tutorial", "reffile", "helpfile"};
  t_atom args[2];
  atom_setsym(args, S("@db"));
  atom_setsym(args + 1, S("__zek5db__"));
  t_object *db = (t_object *)object_new_typed(S("nobox"), S("sqlite"), 2, args);
  if (!db) return false;
  // The percent signs let the text match anywhere in the content.
  std::string pattern = "%" + text + "%";
  bool ok = true;
  for (int role = 0; role < ROLE_COUNT && ok; role++) {
    // Help patchers select no content, so DISTINCT folds several matching docs rows of one object
    // into a single result. The number of columns must agree with ncols below.
    std::string columns = role == ROLE_HELPFILE ? "objects.name, files.file_name"
                                                : "objects.name, files.file_name, docs.content";
    std::string query = "SELECT DISTINCT " + columns +
                        " FROM docs JOIN objects ON docs.object_id_ext = objects.object_id"
                        " JOIN files ON objects.file_id_ext = files.file_id"
                        " WHERE docs.content LIKE ?1"
                        " AND objects.role_id_ext = (SELECT role_id FROM roles WHERE rolename = '" +
                        names[role] + "') AND objects.VALIDITY = 1";
    t_object *result = nullptr;
    long err = (long)(t_ptr_int)object_method(db, S("execstring_safe"), query.c_str(), &result, pattern.c_str());
    // One failed query ends the search. Rows of earlier roles stay in roles, so the caller has to
    // go by the return value.
    if (err || !result) {
      ok = false;
      if (result) object_free(result);
      break;
    }
    long n = (long)(t_ptr_int)object_method(result, S("numrecords"));
    size_t ncols = role == ROLE_HELPFILE ? 2 : 3;
    for (long i = 0; i < n; i++) {
      auto **row = (char **)object_method(result, S("nextrecord"));
      if (!row) break;
      std::vector<std::string> r;
      // Values are copied into strings before the result is freed; a null column becomes an empty
      // string, as std::string cannot be built from null.
      for (size_t c = 0; c < ncols; c++) r.push_back(row[c] ? row[c] : "");
      // Rows are added to what roles already holds, so the caller passes it in empty.
      roles[role].rows.push_back(std::move(r));
    }
    object_free(result);
  }
  object_free(db);
  return ok;
}

}  // namespace zek::docs
