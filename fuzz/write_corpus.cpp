// Writes each target's seeds into <dir>/<target>/, the fuzzers' starting corpus.
#include "fuzz_kit.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    fuzzkit::ensureApplication();
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (const fuzzkit::Target& t : fuzzkit::targets()) {
        const QString name = QString::fromLatin1(t.name);
        if (!root.mkpath(name))
            return 1;
        int n = 0;
        for (const QByteArray& seed : fuzzkit::seeds(name) + fuzzkit::regressions(name)) {
            // libFuzzer mutates up to its corpus's longest input: the replay alone keeps the huge ones.
            if (seed.size() > 65536)
                continue;
            QFile file(root.filePath(QStringLiteral("%1/seed-%2").arg(name).arg(++n, 3, 10, QLatin1Char('0'))));
            if (!file.open(QIODevice::WriteOnly) || file.write(seed) != seed.size())
                return 1;
        }
    }
    return 0;
}
