// Inputs that once broke a target: each stays here, as text or made by code, so the replay
// keeps its mend in place.
#include "fuzz_kit.h"

namespace fuzzkit {
namespace {

// A few hundred kilobytes of nesting: copying the parsed value ran the stack out.
QByteArray nested(char open, const QByteArray& inner, char close, int depth)
{
    QByteArray out;
    out.reserve(qsizetype(depth) * (inner.size() + 2));
    for (int i = 0; i < depth; ++i)
        out += open + inner;
    out += open == '{' ? "1" : "";
    out += QByteArray(depth, close);
    return out;
}

}  // namespace

QList<QByteArray> regressions(const QString& target)
{
    QList<QByteArray> out;
    if (target == QLatin1String("json") || target == QLatin1String("answer") || target == QLatin1String("sync")) {
        // The first byte picks the answer's status or the sync's kind; "[" picks one too.
        for (const QByteArray& deep : {nested('[', {}, ']', 100000), nested('{', "\"a\":", '}', 60000), QByteArray(200000, '[')}) {
            out.append(deep);
            out.append('\0' + deep);
        }
        // Brackets inside a text are no nesting: still a value.
        out.append(QByteArray("[\"") + QByteArray(5000, '[') + "\\\"" + QByteArray(5000, '{') + "\"]");
    }
    if (target == QLatin1String("sync")) {
        // A six-digit year's instant in microseconds overflowed 64 bits (signed overflow).
        out.append(QByteArray("\x05{\"syncId\":\"k1-sync\",\"updatedAt\":\"582024-03-01T07:15:30+03:00\",\"total\":1}"));
        out.append('\0' + QByteArray("[{\"syncId\":\"m1-sync\",\"updatedAt\":\"-282024-03-01T07:15:30.123456Z\"}]"));
    }
    if (target == QLatin1String("typed")) {
        out.append(QByteArray("582024-03-01T07:15:30+03:00"));
        // A typed amount of 308 digits is finite, but its cents overflowed: the money text cast
        // NaN to an integer.
        out.append("15120071" + QByteArray(300, '3'));
        out.append("-9" + QByteArray(306, '9') + ".5");
        // Slashes alone normalise to "https:", and control characters around an address stay:
        // the normalisation follows its rule to the letter (the fuzzer's check was too strict).
        out.append(QByteArray("\t/////////"));
        out.append(QByteArray("\0\0\0\0\0\0\0\n//", 10));
    }
    return out;
}

}  // namespace fuzzkit
