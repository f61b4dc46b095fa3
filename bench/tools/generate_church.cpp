// Writes the benchmark church file: generate_church [generator options].
#include "generator/church_generator.h"

#include "data/local/local_database.h"

#include <QCoreApplication>

#include <cstdio>

// Arguments that parse hands back in rest end the run with the usage text and code 2, before a
// church is opened. On success the file's path goes to stdout.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    GeneratorOptions options;
    std::vector<std::string> rest;
    if (!options.parse(argc, argv, &rest))
        return 2;
    if (!rest.empty()) {
        std::fprintf(stderr, "usage: generate_church [options]\n%s", GeneratorOptions::help());
        return 2;
    }
    std::printf("%s\n", qPrintable(openGeneratedChurch(options)->path()));
    return 0;
}
