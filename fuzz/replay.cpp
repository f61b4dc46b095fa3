// Feeds every seed and every regression input through its target's entry, so the test build
// keeps them fixed without a fuzzer. With arguments: `replay <target> <file>...` runs files
// (a fuzzer's crash input, say) through one target.
#include "fuzz_kit.h"

#include "core/utils/json.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    fuzzkit::ensureApplication();
    if (argc > 1) {
        const fuzzkit::Target* t = fuzzkit::target(QString::fromLocal8Bit(argv[1]));
        if (t == nullptr) {
            std::fprintf(stderr, "no target %s\n", argv[1]);
            return 2;
        }
        for (int i = 2; i < argc; ++i) {
            QFile file(QString::fromLocal8Bit(argv[i]));
            if (!file.open(QIODevice::ReadOnly))
                return 2;
            t->run(file.readAll());
        }
        return 0;
    }
    // The nesting limit counts brackets outside texts only, and lets a record's depth through.
    fuzzkit::expect(!json::parse(QByteArray("[\"") + QByteArray(1000, '[') + "\\\"" + QByteArray(1000, '{') + "\"]").is_discarded(),
                    "brackets inside a text are no nesting");
    fuzzkit::expect(!json::parse(QByteArray(256, '[') + QByteArray(256, ']')).is_discarded(), "256 levels are read");
    fuzzkit::expect(json::parse(QByteArray(257, '[') + QByteArray(257, ']')).is_discarded(), "257 levels are refused");
    for (const fuzzkit::Target& t : fuzzkit::targets()) {
        const QString name = QString::fromLatin1(t.name);
        const QList<QByteArray> seeds = fuzzkit::seeds(name);
        const QList<QByteArray> regressions = fuzzkit::regressions(name);
        if (seeds.isEmpty()) {
            std::fprintf(stderr, "%s: no seeds\n", t.name);
            return 1;
        }
        for (const QByteArray& input : seeds)
            t.run(input);
        for (const QByteArray& input : regressions)
            t.run(input);
        std::printf("%s: %lld seeds, %lld regression inputs\n", t.name, qlonglong(seeds.size()), qlonglong(regressions.size()));
    }
    return 0;
}
