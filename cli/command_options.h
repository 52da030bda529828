#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_types.h"

namespace kalorvis {

// An option of a command; every one takes a value.
struct OptionRule {
    std::string_view longName;  // "--from"
    char shortName = 0;         // 'o', or 0 for none
};

// A command's arguments read: option values by long name and the operands
// in order.
struct ParsedOptions {
    std::map<std::string, std::string, std::less<>> values;
    std::vector<std::string> operands;

    const std::string* value(std::string_view longName) const;
};

// Reads "--from T", "--from=T", "-o FILE", "-oFILE" and operands; "--" ends
// the options. A later value of the same option wins. Throws UsageError.
ParsedOptions parseOptions(const std::vector<std::string>& args, std::span<const OptionRule> rules);

// Throws UsageError unless the number of operands lies in [least, most].
void expectOperands(const ParsedOptions& options, std::size_t least, std::size_t most);

// --from and --to as wall-clock minutes ("2026-03-09T09:40"), both within the
// period. Throws UsageError for a time that does not parse or a start after
// the end.
Period readPeriod(const ParsedOptions& options);

// The options of every command that takes a period.
inline constexpr OptionRule kPeriodOptions[] = {{"--from", 0}, {"--to", 0}};

}  // namespace kalorvis
