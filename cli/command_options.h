#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_types.h"

namespace kalorvis {

// An option of a command.
struct OptionRule {
    std::string_view longName;  // "--from"
    char shortName = 0;         // 'o', or 0 for none
    bool takesValue = true;     // false: a switch, its value "" when given
};

// A command's arguments read: option values by long name and the operands
// in order.
struct ParsedOptions {
    std::map<std::string, std::string, std::less<>> values;
    std::vector<std::string> operands;

    const std::string* value(std::string_view longName) const;
};

// Reads "--from T", "--from=T", "-o FILE", "-oFILE", switches and operands;
// "--" ends the options, and "-" alone is an operand. A later value of the
// same option wins. Throws UsageError.
ParsedOptions parseOptions(const std::vector<std::string>& args, std::span<const OptionRule> rules);

// Throws UsageError unless the number of operands lies in [least, most].
void expectOperands(const ParsedOptions& options, std::size_t least, std::size_t most);

// --from and --to as wall-clock minutes ("2026-03-09T09:40"), both within the
// period. Throws UsageError for a time that does not parse or a start after
// the end.
Period readPeriod(const ParsedOptions& options);

// The options of every command that takes a period.
inline constexpr OptionRule kPeriodOptions[] = {{"--from", 0}, {"--to", 0}};
// A period and a file to write ("-" for standard output).
inline constexpr OptionRule kPeriodOutputOptions[] = {
    {"--from", 0}, {"--to", 0}, {"--output", 'o'}};
// The export's: a period, a file and the form for Polish spreadsheets.
inline constexpr OptionRule kExportOptions[] = {
    {"--from", 0}, {"--to", 0}, {"--output", 'o'}, {"--excel", 0, false}};

// The rooms command's: the port of a room added or changed.
inline constexpr OptionRule kRoomsOptions[] = {{"--port", 0}};

}  // namespace kalorvis
