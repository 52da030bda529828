/*
 * Splits a command's arguments into option values and operands by a table of rules, then checks
 * the operand count and turns the two period options into times. Parsing comes first, since the
 * other functions look only at its result. Values are kept under the long name, so a file given
 * with -o is found as --output. Bad input ends in a UsageError.
 */
#include "cli/command_options.h"

#include "archive/analysis.h"
#include "cli/command_context.h"
#include "model/wall_time.h"

namespace kalorvis {

// The pointer leads into the map and is good only as long as these options are. Null tells an
// absent option from one given with an empty value, as in --from=.
const std::string* ParsedOptions::value(std::string_view longName) const {
    const auto found = values.find(longName);
    return found == values.end() ? nullptr : &found->second;
}

ParsedOptions parseOptions(const std::vector<std::string>& args,
                           std::span<const OptionRule> rules) {
    ParsedOptions parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionRule* rule = nullptr;
        std::string value;
        bool inlineValue = false;
        if (arg.compare(0, 2, "--") == 0) {
            // The first equals sign splits: --output=a=b gives the value a=b. Without one, equals
            // is npos and substr below takes the whole argument as the name.
            const std::size_t equals = arg.find('=');
            const std::string_view name = std::string_view(arg).substr(0, equals);
            for (const OptionRule& s : rules) {
                if (s.longName == name) rule = &s;
            }
            if (rule == nullptr) throw UsageError("nieznana opcja „" + std::string(name) + "”");
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
                inlineValue = true;
            }
        } else {
            for (const OptionRule& s : rules) {
                if (s.shortName != 0 && s.shortName == arg[1]) rule = &s;
            }
            if (rule == nullptr) throw UsageError("nieznana opcja „" + arg.substr(0, 2) + "”");
            if (arg.size() > 2) {
                value = arg.substr(2);
                inlineValue = true;
            }
        }
        if (!rule->takesValue) {
            if (inlineValue) {
                throw UsageError("opcja „" + std::string(rule->longName) +
                                 "” nie przyjmuje argumentu");
            }
        } else if (!inlineValue) {
            if (i + 1 >= args.size()) {
                throw UsageError("opcja „" + std::string(rule->longName) + "” wymaga argumentu");
            }
            // The next argument is taken even if it begins with a dash, which lets "-o -" name
            // standard output. Advancing i keeps the loop from reading it again as an operand.
            value = args[++i];
        }
        parsed.values[std::string(rule->longName)] = value;
    }
    return parsed;
}

void expectOperands(const ParsedOptions& options, std::size_t least, std::size_t most) {
    // With more than most operands, operands[most] exists and is the first one too many.
    if (options.operands.size() > most) {
        throw UsageError("nadmiarowy argument „" + options.operands[most] + "”");
    }
    if (options.operands.size() < least) throw UsageError("brak argumentu");
}

Period readPeriod(const ParsedOptions& options) {
    Period period;
    const auto read = [&](std::string_view name) -> std::optional<WallMinute> {
        const std::string* text = options.value(name);
        if (text == nullptr) return std::nullopt;
        const auto minute = parseIsoMinute(*text);
        if (!minute) {
            throw UsageError("opcja „" + std::string(name) + "”: „" + *text +
                             "” nie jest czasem w postaci 2026-03-09T09:40");
        }
        return minute;
    };
    period.from = read("--from");
    period.to = read("--to");
    // Equal ends pass, as both belong to the period; a missing end leaves nothing to compare.
    if (period.from && period.to && *period.from > *period.to) {
        throw UsageError("początek okresu („--from”) jest późniejszy niż jego koniec („--to”)");
    }
    return period;
}

}  // namespace kalorvis
