#include <cstring>

#include "check.hpp"

// Runs every registered case, or those whose name contains argv[1].
int main(int argc, char** argv) {
    int ran = 0;
    for (const auto& c : check::cases()) {
        if (argc > 1 && !std::strstr(c.name, argv[1])) continue;
        ++ran;
        const int before = check::failures();
        try {
            c.fn();
        } catch (const check::Stop&) {
        } catch (const std::exception& e) {
            check::fail(c.name, 0, std::string("unexpected exception: ") + e.what());
        }
        if (check::failures() != before) std::cerr << "case " << c.name << " failed\n";
    }
    std::cout << ran << " cases, " << check::failures() << " failures\n";
    return check::failures() == 0 && ran > 0 ? 0 : 1;
}
