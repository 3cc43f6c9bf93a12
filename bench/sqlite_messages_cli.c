/* The reference side of the command-line bench: the message import and dump done with SQLite by a
 * small C program, and the floor of an import.
 *
 *   sqlite_messages_cli import DB < lines   JSON lines of messages into DB's messages table, in one
 *                                           transaction (synchronous FULL, journal DELETE); an
 *                                           existing table loses its rows first, as a re-import
 *   sqlite_messages_cli dump DB > lines     every row printed as the JSON line vorka-cli reads
 *   sqlite_messages_cli floor SIZE FILE < lines
 *                                           reads the lines, writes SIZE bytes to FILE at once,
 *                                           forces them and forces FILE's directory
 *
 * The JSON lines are the flat objects vorka-cli dump prints: keys "MTB:<FIELD>", texts as strings
 * whose characters U+0000..U+00FF are the bytes, numbers as integers. Texts are stored as given,
 * without padding. */
#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define FIELD_COUNT 10

static const char* const kFields[FIELD_COUNT] = {
    "MESSAGETEXT",    "SCRIPTNAME", "SCROLLDIRECTION", "SCROLLDELAY", "ROWDELAY",
    "FULLLINESCROLL", "ANONYMOUS",  "MESSAGECHAR",     "FONT",        "OLDQUAKE"};
static const int kIsText[FIELD_COUNT] = {1, 1, 0, 0, 0, 0, 0, 0, 1, 0};

static void fail(const char* what, sqlite3* db) {
  fprintf(stderr, "sqlite_messages_cli: %s%s%s\n", what, db ? ": " : "", db ? sqlite3_errmsg(db) : "");
  exit(1);
}

static void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) fail(what, db);
}

/* The whole of standard input, read in large blocks; *size gets its length. */
static char* readInput(size_t* size) {
  size_t capacity = 1 << 20, used = 0;
  char* data = malloc(capacity);
  for (;;) {
    if (used == capacity) data = realloc(data, capacity *= 2);
    if (!data) fail("out of memory", NULL);
    const ssize_t n = read(0, data + used, capacity - used);
    if (n < 0) fail("cannot read standard input", NULL);
    if (n == 0) break;
    used += (size_t)n;
  }
  *size = used;
  return data;
}

static const char* skipSpace(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
  return p;
}

static int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* Decodes the JSON string at p (after its opening quote) into out, one byte per character of
 * U+0000..U+00FF; returns the position after the closing quote, or NULL. */
static const char* parseString(const char* p, const char* end, char* out, int capacity, int* length) {
  int n = 0;
  while (p < end && *p != '"') {
    unsigned code = (unsigned char)*p++;
    if (code == '\\') {
      if (p >= end) return NULL;
      const char e = *p++;
      switch (e) {
        case 'n':
          code = '\n';
          break;
        case 't':
          code = '\t';
          break;
        case 'r':
          code = '\r';
          break;
        case 'b':
          code = '\b';
          break;
        case 'f':
          code = '\f';
          break;
        case 'u':
          if (end - p < 4) return NULL;
          code = 0;
          for (int i = 0; i < 4; ++i) {
            const int h = hexValue(p[i]);
            if (h < 0) return NULL;
            code = code * 16 + (unsigned)h;
          }
          p += 4;
          break;
        default:
          code = (unsigned char)e;
          break;
      }
    } else if (code >= 0xC0) { /* UTF-8 of U+0080..U+00FF */
      if (p >= end) return NULL;
      code = ((code & 0x1F) << 6) | ((unsigned char)*p++ & 0x3F);
    }
    if (code > 0xFF || n == capacity) return NULL;
    out[n++] = (char)code;
  }
  if (p >= end) return NULL;
  *length = n;
  return p + 1;
}

/* Binds the fields of one JSON line [p, end) to the insert statement; 0 when the line is bad. */
static int bindLine(sqlite3_stmt* insert, const char* p, const char* end) {
  char key[64], text[3][256];
  int texts = 0;
  p = skipSpace(p, end);
  if (p >= end || *p++ != '{') return 0;
  for (;;) {
    int keyLength = 0;
    p = skipSpace(p, end);
    if (p < end && *p == '}') return 1;
    if (p >= end || *p++ != '"' || !(p = parseString(p, end, key, (int)sizeof key - 1, &keyLength))) return 0;
    key[keyLength] = 0;
    p = skipSpace(p, end);
    if (p >= end || *p++ != ':') return 0;
    p = skipSpace(p, end);
    int field = -1;
    for (int f = 0; f < FIELD_COUNT; ++f)
      if (strncmp(key, "MTB:", 4) == 0 && strcmp(key + 4, kFields[f]) == 0) field = f;
    if (field < 0) return 0;
    if (kIsText[field]) {
      int length = 0;
      if (p >= end || *p++ != '"' || texts == 3 || !(p = parseString(p, end, text[texts], 255, &length)))
        return 0;
      sqlite3_bind_text(insert, field + 1, text[texts++], length, SQLITE_TRANSIENT);
    } else {
      char* after = NULL;
      const long value = strtol(p, &after, 10);
      if (after == p || after > end) return 0;
      p = after;
      sqlite3_bind_int(insert, field + 1, (int)value);
    }
    p = skipSpace(p, end);
    if (p < end && *p == ',') ++p;
  }
}

static int import(const char* path) {
  size_t size = 0;
  char* input = readInput(&size);
  sqlite3* db = NULL;
  check(sqlite3_open(path, &db), db, "open");
  check(sqlite3_exec(db,
                     "PRAGMA synchronous=FULL; PRAGMA journal_mode=DELETE; BEGIN;"
                     "CREATE TABLE IF NOT EXISTS messages(messagetext TEXT, scriptname TEXT, "
                     "scrolldirection INTEGER, scrolldelay INTEGER, rowdelay INTEGER, "
                     "fulllinescroll INTEGER, anonymous INTEGER, messagechar INTEGER, font TEXT, "
                     "oldquake INTEGER);"
                     "DELETE FROM messages;",
                     NULL, NULL, NULL),
        db, "create");
  sqlite3_stmt* insert = NULL;
  check(sqlite3_prepare_v2(db, "INSERT INTO messages VALUES(?,?,?,?,?,?,?,?,?,?)", -1, &insert, NULL), db,
        "prepare");
  long count = 0;
  for (const char* line = input; line < input + size;) {
    const char* end = memchr(line, '\n', (size_t)(input + size - line));
    if (!end) end = input + size;
    if (skipSpace(line, end) < end) {
      if (!bindLine(insert, line, end)) fail("bad JSON line", NULL);
      check(sqlite3_step(insert), db, "insert");
      sqlite3_reset(insert);
      sqlite3_clear_bindings(insert);
      ++count;
    }
    line = end + 1;
  }
  sqlite3_finalize(insert);
  check(sqlite3_exec(db, "COMMIT;", NULL, NULL, NULL), db, "commit");
  check(sqlite3_close(db), NULL, "close");
  free(input);
  printf("%s: %ld records\n", path, count);
  return 0;
}

static void printText(const unsigned char* text, int length) {
  putchar('"');
  for (int i = 0; i < length; ++i) {
    const unsigned char c = text[i];
    if (c == '"' || c == '\\') {
      putchar('\\');
      putchar(c);
    } else if (c < 0x20 || c >= 0x7F) {
      printf("\\u%04x", c);
    } else {
      putchar(c);
    }
  }
  putchar('"');
}

static int dump(const char* path) {
  static char output[1 << 16];
  setvbuf(stdout, output, _IOFBF, sizeof output);
  sqlite3* db = NULL;
  check(sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, NULL), db, "open");
  sqlite3_stmt* select = NULL;
  check(sqlite3_prepare_v2(db, "SELECT * FROM messages", -1, &select, NULL), db, "prepare");
  int rc;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    putchar('{');
    for (int f = 0; f < FIELD_COUNT; ++f) {
      printf("%s\"MTB:%s\": ", f ? ", " : "", kFields[f]);
      if (kIsText[f])
        printText(sqlite3_column_text(select, f), sqlite3_column_bytes(select, f));
      else
        printf("%d", sqlite3_column_int(select, f));
    }
    fputs("}\n", stdout);
  }
  check(rc, db, "select");
  sqlite3_finalize(select);
  sqlite3_close(db);
  return fflush(stdout) == 0 ? 0 : 1;
}

static int floorWrite(long size, const char* path) {
  size_t inputSize = 0;
  char* input = readInput(&inputSize);
  char* bytes = calloc((size_t)size, 1);
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!bytes || fd < 0 || write(fd, bytes, (size_t)size) != size || fsync(fd) != 0 || close(fd) != 0)
    fail("cannot write the floor's file", NULL);
  char folder[4096];
  snprintf(folder, sizeof folder, "%s", path);
  char* slash = strrchr(folder, '/');
  if (slash) *slash = 0;
  const int dir = open(slash ? folder : ".", O_RDONLY | O_DIRECTORY);
  if (dir < 0 || fsync(dir) != 0 || close(dir) != 0) fail("cannot force the floor's folder", NULL);
  free(bytes);
  free(input);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "import") == 0) return import(argv[2]);
  if (argc == 3 && strcmp(argv[1], "dump") == 0) return dump(argv[2]);
  if (argc == 4 && strcmp(argv[1], "floor") == 0) return floorWrite(atol(argv[2]), argv[3]);
  fprintf(stderr, "usage: sqlite_messages_cli import DB | dump DB | floor SIZE FILE\n");
  return 2;
}
