// The T-SQL to SQLite translation of statement texts, and the steps the PostgreSQL one shares. Every
// step passes over the text once, so the work grows with the length of the statement and not with its
// square (long IN lists, many UNION members, nested casts), and no step rewrites anything inside a
// string literal.
#include "SqliteDialect.h"
#include "TsqlTranslation.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace dolvera {
namespace {

constexpr auto kCaseless = QRegularExpression::CaseInsensitiveOption;
constexpr auto kAnchored = QRegularExpression::AnchorAtOffsetMatchOption;

// The blanks the patterns' \s stands for.
bool isPatternSpace(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

bool isPatternWordChar(QChar c) {
    const char16_t u = c.unicode();
    return u < 128 && (c.isLetterOrNumber() || u == u'_');
}

// End of the run of blanks that starts at i.
qsizetype blanksEnd(const QString& s, qsizetype i) {
    while (i < s.size() && isPatternSpace(s[i])) ++i;
    return i;
}

// Matches re at position at of s, looking only at s[from, to): Qt checks the whole subject of every
// match it is given, so each look at a small place gets a small subject.
QRegularExpressionMatch matchAt(const QRegularExpression& re, const QString& s, qsizetype from, qsizetype at,
                                qsizetype to) {
    return re.match(QStringView(s).sliced(from, std::min(to, s.size()) - from), at - from,
                    QRegularExpression::NormalMatch, kAnchored);
}

// Which characters belong to string literals, quotes included ('' inside a literal stays inside;
// an unclosed literal runs to the end).
std::vector<bool> literalMask(const QString& s) {
    std::vector<bool> mask(std::size_t(s.size()), false);
    bool inLiteral = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const bool quote = s[i] == u'\'';
        if (quote) inLiteral = !inLiteral;
        mask[std::size_t(i)] = inLiteral || quote;
    }
    return mask;
}

// For every opening parenthesis outside literals, the index of the one that closes it; -1 when
// none does (and for every other character).
std::vector<qsizetype> closingParens(const QString& s, const std::vector<bool>& literal) {
    std::vector<qsizetype> closing(std::size_t(s.size()), -1);
    std::vector<qsizetype> open;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (literal[std::size_t(i)]) continue;
        if (s[i] == u'(') {
            open.push_back(i);
        } else if (s[i] == u')' && !open.empty()) {
            closing[std::size_t(open.back())] = i;
            open.pop_back();
        }
    }
    return closing;
}

// Applies fn to the parts of the text outside string literals, so a literal is never rewritten.
template <typename Fn>
QString outsideLiterals(const QString& sql, Fn fn) {
    QString out;
    QString code;
    qsizetype i = 0;
    while (i < sql.size()) {
        if (sql[i] == QLatin1Char('\'')) {
            out += fn(code);
            code.clear();
            qsizetype j = i + 1;
            while (j < sql.size()) {
                if (sql[j] == QLatin1Char('\'')) {
                    if (j + 1 < sql.size() && sql[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += QStringView(sql).sliced(i, std::min(j + 1, sql.size()) - i);
            i = j + 1;
        } else {
            code += sql[i++];
        }
    }
    return out + fn(code);
}

// Whether a piece of code holds a word the rewrites of translateCode look for (compared without
// regard to case, as the patterns compare). Most pieces between literals hold none.
bool mentionsRewrittenWord(const QString& code) {
    for (const char* word : {"with", "dbo", "stock", "tracking", "date", "convert"})
        if (code.contains(QLatin1String(word), Qt::CaseInsensitive)) return true;
    return false;
}

QString translateCode(const QString& code) {
    if (!mentionsRewrittenWord(code)) return code;
    static const QRegularExpression dbo(
        QStringLiteral("(?<![\\w.\\]])(?:\\[?KRV\\]?\\s*\\.\\s*)?\\[?dbo\\]?\\s*\\.\\s*\\[?(\\w+)\\]?"),
        kCaseless);
    static const QRegularExpression schema(
        QStringLiteral("(?<![\\w.\\]])\\[?(Stock|Tracking)\\]?\\s*\\.\\s*\\[?(\\w+)\\]?"), kCaseless);
    QString s = rewriteSharedCode(code);
    s.replace(dbo, QStringLiteral("\\1"));
    s.replace(schema, QStringLiteral("\\1_\\2"));
    return s;
}

// Whether s[from, to) ends in <blank>AS<blank>DATE<blanks>; *kept is what stands before that end.
// Only the end is looked at: a pattern that tried every split of the text would cost the text's
// length for each CAST, and CASTs nest.
bool endsAsDate(const QString& s, qsizetype from, qsizetype to, qsizetype* kept) {
    qsizetype i = to;
    while (i > from && isPatternSpace(s[i - 1])) --i;
    if (i - from < 4 ||
        QStringView(s).sliced(i - 4, 4).compare(QLatin1String("DATE"), Qt::CaseInsensitive) != 0)
        return false;
    const qsizetype dateAt = i - 4;
    i = dateAt;
    while (i > from && isPatternSpace(s[i - 1])) --i;
    if (i == dateAt || i - from < 3) return false;
    const QChar a = s[i - 2];
    const QChar t = s[i - 1];
    const bool as = (a == u'A' || a == u'a') && (t == u'S' || t == u's' || t == u'\u017F');
    if (!as || !isPatternSpace(s[i - 3])) return false;
    *kept = i - 3;
    return true;
}

// CAST(x AS Date) as date(x), nested ones too. An unclosed CAST ends the rewriting.
QString rewriteCastAsDate(const QString& s) {
    static const QRegularExpression cast(QStringLiteral("\\bCAST\\s*\\("), kCaseless);
    const std::vector<bool> literal = literalMask(s);
    const std::vector<qsizetype> closing = closingParens(s, literal);
    struct Pending {
        qsizetype end;     // where the kept text ends
        qsizetype resume;  // after the CAST's closing parenthesis
    };
    std::vector<Pending> pending;
    QString out;
    out.reserve(s.size());
    qsizetype pos = 0;
    const auto finishUpTo = [&](qsizetype at) {
        while (!pending.empty() && pending.back().end <= at) {
            out += QStringView(s).sliced(pos, pending.back().end - pos);
            out += u')';
            pos = pending.back().resume;
            pending.pop_back();
        }
    };
    QRegularExpressionMatchIterator it = cast.globalMatch(s);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype start = m.capturedStart();
        if (literal[std::size_t(start)]) continue;
        finishUpTo(start);
        if (start < pos) continue;
        const qsizetype open = m.capturedEnd() - 1;
        const qsizetype close = closing[std::size_t(open)];
        if (close < 0) break;
        qsizetype kept = 0;
        if (!endsAsDate(s, open + 1, close, &kept)) continue;
        qsizetype from = open + 1;
        while (from < kept && s[from].isSpace()) ++from;
        while (kept > from && s[kept - 1].isSpace()) --kept;
        out += QStringView(s).sliced(pos, start - pos);
        out += QLatin1String("date(");
        pending.push_back({kept, close + 1});
        pos = from;
    }
    finishUpTo(s.size());
    out += QStringView(s).sliced(pos);
    return out;
}

// Whether the text before position at ends with a set operator (and blanks). Only the last two
// words are looked at.
bool followsSetOperator(const QString& s, qsizetype at) {
    static const QRegularExpression re(QStringLiteral("\\b(UNION(\\s+ALL)?|EXCEPT|INTERSECT)\\s*$"),
                                       kCaseless);
    qsizetype from = at;
    for (int word = 0; word < 2; ++word) {
        while (from > 0 && s[from - 1].isSpace()) --from;
        while (from > 0 && (s[from - 1].isLetterOrNumber() || s[from - 1] == u'_')) --from;
    }
    if (from > 0) --from;
    return re.match(QStringView(s).sliced(from, at - from)).hasMatch();
}

// The word SELECT (any case) starts at i.
bool startsSelect(const QString& s, qsizetype i) {
    if (i + 6 > s.size() || (i > 0 && isPatternWordChar(s[i - 1]))) return false;
    const QChar first = s[i];
    return (first == u'S' || first == u's' || first == u'\u017F') &&
           QStringView(s).sliced(i + 1, 5).compare(QLatin1String("ELECT"), Qt::CaseInsensitive) == 0;
}

struct TopMember {
    qsizetype start;      // "SELECT TOP n " begins
    qsizetype bodyStart;  // and ends
    QString n;
    bool compound;           // a member of a UNION, EXCEPT or INTERSECT
    int depth;               // parentheses around it
    std::size_t levelFirst;  // the first open member on the same level
};

struct Edit {
    qsizetype at;
    qsizetype length;  // of the text replaced
    QString text;
};

// SELECT TOP(n) ...: a member of a UNION gets LIMIT inside a sub-select or parentheses; a plain statement
// gets LIMIT at its end, after its ORDER BY, which is where TOP applies on the server. A member ends at the
// parenthesis that closes its level, at a set operator on its level (ORDER BY too inside a compound
// statement, where it belongs to the whole), or at the end of the text.
QString rewriteTopImpl(const QString& s, TopMembers members) {
    static const QRegularExpression top(
        QStringLiteral("\\bSELECT\\s+TOP\\s*(?:\\(\\s*(\\d+)\\s*\\)|(\\d+))\\s+"), kCaseless);
    static const QRegularExpression memberEnd(QStringLiteral("\\s*(UNION|EXCEPT|INTERSECT|ORDER\\s+BY)\\b"),
                                              kCaseless);
    const std::vector<bool> literal = literalMask(s);
    std::vector<TopMember> open;
    std::vector<Edit> edits;

    // Ends the members from open[first] on at end: the LIMITs go before the blanks that precede end,
    // outer member first, as if each had been rewritten in turn.
    const auto finish = [&](std::size_t first, qsizetype end) {
        qsizetype at = end;
        while (at > open.back().bodyStart && !literal[std::size_t(at - 1)] && s[at - 1].isSpace()) --at;
        QString limits;
        QString closers;
        for (std::size_t k = first; k < open.size(); ++k) {
            const TopMember& m = open[k];
            limits += QStringLiteral(" LIMIT ") + m.n;
            if (m.compound) closers += u')';
            edits.push_back({m.start, m.bodyStart - m.start,
                             !m.compound                        ? QStringLiteral("SELECT ")
                             : members == TopMembers::SubSelect ? QStringLiteral("SELECT * FROM (SELECT ")
                                                                : QStringLiteral("(SELECT ")});
        }
        edits.push_back({at, 0, limits + closers});
        open.resize(first);
    };
    // The members that stand on the innermost open level.
    const auto levelStart = [&] { return open.back().levelFirst; };

    int depth = 0;
    qsizetype quietUntil = 0;  // no member ends before this (the rest of a run of blanks)
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (literal[std::size_t(i)]) continue;
        const QChar c = s[i];
        if (!open.empty() && open.back().depth == depth) {
            if (c == u')') {
                finish(levelStart(), i);
            } else if (i >= quietUntil && (i == open.back().bodyStart || !s[i - 1].isLetterOrNumber())) {
                // Blanks, the longest keyword (or ORDER, blanks, BY) and the character after it.
                const qsizetype word = blanksEnd(s, i);
                const QRegularExpressionMatch e =
                    matchAt(memberEnd, s, i, i, std::max(word + 10, blanksEnd(s, word + 5) + 3));
                bool ends = false;
                if (e.hasMatch()) {
                    TopMember& first = open[levelStart()];
                    if (!e.captured(1).startsWith(QLatin1String("ORDER"), Qt::CaseInsensitive))
                        first.compound = true;
                    ends = first.compound;
                }
                if (ends)
                    finish(levelStart(), i);
                else if (isPatternSpace(c))
                    quietUntil = blanksEnd(s, i);  // every blank of the run gives the same answer
            }
        }
        if (c == u'(') ++depth;
        if (c == u')') --depth;
        if (startsSelect(s, i)) {
            // SELECT, then only blanks, digits, parentheses and the letters of TOP can follow.
            qsizetype to = i + 6;
            while (to < s.size() &&
                   (isPatternSpace(s[to]) || s[to].isDigit() || QLatin1String("()TOPtop").contains(s[to])))
                ++to;
            const qsizetype from = std::max<qsizetype>(i - 1, 0);
            const QRegularExpressionMatch m = matchAt(top, s, from, i, to + 1);
            if (m.hasMatch()) {
                const bool sameLevel = !open.empty() && open.back().depth == depth;
                open.push_back(
                    {i, from + m.capturedEnd(), m.captured(1).isEmpty() ? m.captured(2) : m.captured(1),
                     followsSetOperator(s, i), depth, sameLevel ? open.back().levelFirst : open.size()});
                i = from + m.capturedEnd() - 1;
            }
        }
    }
    if (!open.empty()) finish(0, s.size());
    if (edits.empty()) return s;

    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
    QString out;
    out.reserve(s.size() + qsizetype(edits.size()) * 16);
    qsizetype pos = 0;
    for (const Edit& e : edits) {
        out += QStringView(s).sliced(pos, e.at - pos);
        out += e.text;
        pos = e.at + e.length;
    }
    out += QStringView(s).sliced(pos);
    return out;
}

}  // namespace

QString rewriteSharedCode(const QString& code) {
    static const QRegularExpression nolock(QStringLiteral("\\s*\\bWITH\\s*\\(\\s*NOLOCK\\s*\\)"), kCaseless);
    static const QRegularExpression unit(QStringLiteral("\\b(DATEADD|DATEDIFF)\\s*\\(\\s*([A-Za-z]+)\\s*,"),
                                         kCaseless);
    static const QRegularExpression convertDate(QStringLiteral("\\bCONVERT\\s*\\(\\s*DATE\\s*,"), kCaseless);
    QString s = code;
    s.replace(nolock, QString());
    s.replace(unit, QStringLiteral("\\1('\\2',"));
    s.replace(convertDate, QStringLiteral("date("));
    return s;
}

QString rewriteOutsideLiterals(const QString& sql, QString (*rewrite)(const QString& code)) {
    return outsideLiterals(sql, rewrite);
}

QString rewriteTop(const QString& s, TopMembers members) {
    return rewriteTopImpl(s, members);
}

QString translateToSqlite(const QString& tsql) {
    return rewriteTop(rewriteCastAsDate(outsideLiterals(tsql, translateCode)), TopMembers::SubSelect);
}

}  // namespace dolvera
