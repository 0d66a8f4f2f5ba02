/*
 * Thin RAII wrappers over the SQLite C API: Db closes a connection and Statement finalizes a
 * prepared statement when they go out of scope. A Statement can only come from prepare, which
 * fails with SQLite's message, and its bind calls return the statement, so they chain before step
 * and the column readers.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "base/result.h"

namespace tarvin::sqlite {

struct DbCloser {
    // sqlite3_close_v2 puts off the close until the connection's statements are finalized, so Db
    // and Statement may be destroyed in either order.
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

// A prepared statement; values from outside only ever reach SQL through its bind calls.
class Statement {
public:
    static Result<Statement> prepare(sqlite3* db, std::string_view sql) {
        sqlite3_stmt* raw = nullptr;
        // Only the first statement of `sql` is prepared; the text after it is ignored.
        if (sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
            return fail(ErrorKind::unavailable, sqlite3_errmsg(db));
        return Statement(raw);
    }

    Statement& bind(int at, std::string_view text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call.
        sqlite3_bind_text(stmt_.get(), at, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int at, std::int64_t value) {
        sqlite3_bind_int64(stmt_.get(), at, value);
        return *this;
    }
    Statement& bind(int at, const char* text) { return bind(at, std::string_view(text)); }
    Statement& bind(int at, const std::string& text) { return bind(at, std::string_view(text)); }
    // A bool is bound as the integer 0 or 1.
    Statement& bind(int at, bool value) { return bind(at, std::int64_t(value)); }

    // SQLITE_ROW, SQLITE_DONE or the error code.
    int step() { return sqlite3_step(stmt_.get()); }

    std::string text(int column) const {
        const auto* p = sqlite3_column_text(stmt_.get(), column);
        // The length comes from column_bytes, so text containing NUL bytes is kept whole; a NULL
        // column reads as an empty string.
        return p ? std::string(reinterpret_cast<const char*>(p), std::size_t(sqlite3_column_bytes(stmt_.get(), column)))
                 : std::string();
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_.get(), column); }

private:
    explicit Statement(sqlite3_stmt* raw) : stmt_(raw) {}
    std::unique_ptr<sqlite3_stmt, StmtFinalizer> stmt_;
};

}  // namespace tarvin::sqlite
