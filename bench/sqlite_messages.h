// What the TPS benchmarks' SQLite side shares: a checked call, and the messages table filled
// with the message records' fields in one transaction.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tps/page.h"

namespace vorka::bench {

// Aborts the benchmark with SQLite's message when `rc` is a failure.
inline void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite %s: %s\n", what, sqlite3_errmsg(db));
    std::abort();
  }
}

// Creates the messages table in `db` and inserts one row per 286-byte message image (its text,
// script name, six numbers, font and flag as columns), all in one transaction. The connection's
// pragmas are the caller's.
inline void insertMessageRows(sqlite3* db, const std::vector<tps::Bytes>& images) {
  check(sqlite3_exec(db,
                     "CREATE TABLE messages(messagetext TEXT, scriptname TEXT, scrolldirection INTEGER, "
                     "scrolldelay INTEGER, rowdelay INTEGER, fulllinescroll INTEGER, anonymous INTEGER, "
                     "messagechar INTEGER, font TEXT, oldquake INTEGER);"
                     "BEGIN;",
                     nullptr, nullptr, nullptr),
        db, "create");
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db, "INSERT INTO messages VALUES(?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr), db,
        "prepare");
  for (const auto& image : images) {
    const char* text = reinterpret_cast<const char*>(image.data());
    sqlite3_bind_text(insert, 1, text, 255, SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, text + 255, 12, SQLITE_STATIC);
    for (int c = 0; c < 6; ++c) sqlite3_bind_int(insert, 3 + c, image[267 + c]);
    sqlite3_bind_text(insert, 9, text + 273, 12, SQLITE_STATIC);
    sqlite3_bind_int(insert, 10, image[285]);
    check(sqlite3_step(insert), db, "insert");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db, "commit");
}

}  // namespace vorka::bench
