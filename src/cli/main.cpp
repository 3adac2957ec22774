#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "base/platform.h"
#include "cli.h"
#include "model/format.h"
#include "online/update_journal.h"

int main(int argc, char** argv) {
    // Numbers with decimals take the user's separator; everything else keeps
    // the C rules, so the locale is put back at once.
    if (std::setlocale(LC_NUMERIC, "")) {
        const std::lconv* lc = std::localeconv();
        tessara::SetDecimalSeparatorFromLocale(lc && lc->decimal_point ? lc->decimal_point : ".");
        std::setlocale(LC_NUMERIC, "C");
    }
    // An update a kill interrupted is finished or undone before anything
    // else runs from this installation.
    const tessara::TUpdateRecovery recovery = tessara::RecoverUpdate(tessara::ExecutableDir());
    if (!recovery.Message.empty()) std::cerr << recovery.Message << "\n";
    std::vector<std::string> args(argv + 1, argv + argc);
    return tessara::cli::RunCli(args, std::cout, std::cerr);
}
