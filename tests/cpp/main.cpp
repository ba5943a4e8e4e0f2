#include <cstring>
#include <exception>
#include <set>
#include <string>
#include <string_view>

#include "check.hpp"

namespace {

// Runs one case; returns whether it passed.
bool run_case(const check::Case& c) {
    const int before = check::failures();
    try {
        c.fn();
    } catch (const check::Stop&) {
    } catch (const std::exception& e) {
        check::fail(c.name, 0, std::string("unexpected exception: ") + e.what());
    }
    return check::failures() == before;
}

// --report [NAME...]: runs the named cases (all when none are named) and
// brackets each with "@@case NAME" and "@@pass NAME" or "@@fail NAME" lines
// on stdout, its failure messages in between. stdout is unbuffered, so a
// reader knows which case was running, and what it printed, when the program
// died.
int report(int argc, char** argv) {
    std::cout << std::unitbuf;
    std::cerr.rdbuf(std::cout.rdbuf());  // failure messages in order with the markers
    std::set<std::string_view> wanted;
    for (int i = 2; i < argc; ++i) wanted.insert(argv[i]);
    std::size_t ran = 0;
    int failed = 0;
    for (const auto& c : check::cases()) {
        if (!wanted.empty() && !wanted.count(c.name)) continue;
        ++ran;
        std::cout << "@@case " << c.name << "\n";
        const bool ok = run_case(c);
        failed += !ok;
        std::cout << (ok ? "@@pass " : "@@fail ") << c.name << "\n";
    }
    for (const auto name : wanted) {
        bool known = false;
        for (const auto& c : check::cases()) known = known || name == c.name;
        if (!known) {
            std::cout << "@@unknown " << name << "\n";
            ++failed;
        }
    }
    return failed == 0 && ran > 0 ? 0 : 1;
}

}  // namespace

// No argument: runs every registered case. NAME: those whose name contains
// it. --list: prints every case name, one a line. --report: see above.
int main(int argc, char** argv) {
    std::set<std::string_view> names;
    for (const auto& c : check::cases()) {
        if (!names.insert(c.name).second) {
            std::cerr << "two cases are named " << c.name << "\n";
            return 1;
        }
    }
    if (argc > 1 && std::strcmp(argv[1], "--list") == 0) {
        for (const auto& c : check::cases()) std::cout << c.name << "\n";
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--report") == 0) return report(argc, argv);
    int ran = 0;
    for (const auto& c : check::cases()) {
        if (argc > 1 && !std::strstr(c.name, argv[1])) continue;
        ++ran;
        if (!run_case(c)) std::cerr << "case " << c.name << " failed\n";
    }
    std::cout << ran << " cases, " << check::failures() << " failures\n";
    return check::failures() == 0 && ran > 0 ? 0 : 1;
}
