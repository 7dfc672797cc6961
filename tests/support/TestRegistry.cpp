/*
 * Holds test factories by class name, filled during static initialisation, then builds, runs and
 * destroys the selected tests one by one in name order.
 */
#include "tests/support/TestRegistry.h"

#include <QTest>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TestRegistry {
namespace {
// Built on first use, so add() works whichever source file's static initialisers run first.
std::map<std::string, Factory> &registry()
{
    static std::map<std::string, Factory> classes;
    return classes;
}
} // namespace

int add(const char *name, Factory factory)
{
    // For a repeated name, emplace keeps the first factory.
    registry().emplace(name, std::move(factory));
    return 0;
}

int runAll(int argc, char **argv)
{
    std::string only;
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i) {
        // The pair is taken out because qExec parses what remains as its own options.
        if (std::strcmp(argv[i], "-class") == 0 && i + 1 < argc) {
            only = argv[++i];
            continue;
        }
        rest.push_back(argv[i]);
    }
    if (!only.empty() && !registry().contains(only)) {
        qCritical("no test class named %s", only.c_str());
        return 1;
    }
    int failed = 0;
    for (const auto &[name, factory] : registry()) {
        if (!only.empty() && name != only)
            continue;
        std::unique_ptr<QObject> test(factory());
        if (QTest::qExec(test.get(), int(rest.size()), rest.data()) != 0)
            ++failed;
    }
    return failed;
}

} // namespace TestRegistry
