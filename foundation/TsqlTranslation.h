#pragma once

#include <QString>

namespace dolvera {

// Steps of turning the desk's T-SQL texts into another database's SQL, shared by the dialects that
// translate (SqliteTranslation.cpp). Each passes over the text once and leaves string literals alone.

// The rewrites every translation makes in code outside literals: WITH (NOLOCK) dropped, the unit of
// DATEADD and DATEDIFF quoted (a function of the database's takes it as text), CONVERT(Date, x) as
// date(x).
QString rewriteSharedCode(const QString& code);

// Applies rewrite to each stretch of the text between string literals.
QString rewriteOutsideLiterals(const QString& sql, QString (*rewrite)(const QString& code));

// How a SELECT TOP(n) member of a UNION is written with LIMIT: SQLite takes the member as a
// sub-select (SELECT * FROM (SELECT … LIMIT n)), PostgreSQL in parentheses ((SELECT … LIMIT n)).
enum class TopMembers { SubSelect, Parenthesised };
// SELECT TOP(n) … as … LIMIT n: after the statement's ORDER BY, or around a member of a UNION.
QString rewriteTop(const QString& sql, TopMembers members);

}  // namespace dolvera
