// The command line read through each command's table of options: what it
// accepts, what it refuses in one line, and the usage text the same table
// writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "vekhost/cli/CommandLine.h"
#include "vekhost/cli/ExitStatus.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using vekHost::Command;
using vekHost::CommandLineResult;
using vekHost::ParseCommandLine;
using vekHost::UsageText;

TEST(CommandLine, AcceptsEveryFormOfAnOptionAndItsValue) {
    // One command line that must parse, with the check of what it filled in. The generic lambdas
    // all have types of their own, so std::function is what lets them share an array.
    struct Accepted {
        std::vector<std::string> arguments;
        std::function<void(const vekHost::CommandLine&)> check;
    };
    const Accepted cases[] = {
        {{"run", "--frames", "3", "a.map"},
         [](const auto& line) {
             // The MAP stands after the option here and before it in the next case; both orders
             // have to work.
             EXPECT_EQ(line.run.mapPath, "a.map");
             EXPECT_EQ(line.run.frames, 3);
         }},
        {{"run", "a.map", "--frames=0", "--json", "--backup"},
         [](const auto& line) {
             // 0 is the smallest value --frames takes, given here in the attached form with '='.
             EXPECT_EQ(line.run.frames, 0);
             EXPECT_TRUE(line.run.json);
             EXPECT_TRUE(line.run.backup);
         }},
        // A required value is taken even when it starts with '-'.
        {{"run", "a.map", "--module", "-x", "--set", "radius=1", "--set=style=2"},
         [](const auto& line) {
             EXPECT_TRUE(line.run.hasModule);
             EXPECT_EQ(line.run.moduleText, "-x");
             // A repeated --set adds to the list in the order typed instead of replacing the
             // earlier one. Only the first '=' parts the option from its value, so "--set=style=2"
             // leaves "style=2" whole.
             EXPECT_EQ(line.run.setOptions, (std::vector<std::string>{"radius=1", "style=2"}));
         }},
        // --save's value is optional: not taken when an option follows.
        {{"run", "a.map", "--save", "--json"},
         [](const auto& line) {
             EXPECT_TRUE(line.run.save);
             // save tells that the option was given, savePath whether it came with a path; an
             // empty path with save true is therefore valid and must not be read as "no --save".
             EXPECT_EQ(line.run.savePath, "");
             EXPECT_TRUE(line.run.json);
         }},
        {{"run", "--save", "out.txt", "a.map"},
         [](const auto& line) {
             // The word right after --save is taken as its path, even though no MAP has been read
             // yet, so a MAP placed there would be lost to the option.
             EXPECT_EQ(line.run.savePath, "out.txt");
             EXPECT_EQ(line.run.mapPath, "a.map");
         }},
        {{"run", "a.map", "--save=", "--abi", "msvc", "--autosave", "m.txt"},
         [](const auto& line) {
             EXPECT_TRUE(line.run.save);
             // An empty attached value means the same as a bare --save.
             EXPECT_EQ(line.run.savePath, "");
             EXPECT_EQ(line.run.abi, vekDriver::PluginAbi::kMsvc);
             EXPECT_EQ(line.run.AutosavePath(), "m.txt");
         }},
        {{"validate", "p.so", "--seed", "18446744073709551615", "--rounds", "4", "--in-process"},
         [](const auto& line) {
             EXPECT_EQ(line.validate.pluginPath, "p.so");
             // 2^64-1, the largest seed: it would not survive a parser that went through a signed
             // 64-bit number.
             EXPECT_EQ(line.validate.seed, 18446744073709551615ull);
             EXPECT_EQ(line.validate.rounds, 4);
             EXPECT_TRUE(line.validate.inProcess);
         }},
        // After "--" everything is an operand, even what looks like an option
        // or asks for help.
        {{"run", "--json", "--", "--weird.map"},
         [](const auto& line) {
             EXPECT_EQ(line.command, Command::kRun);
             // "--weird.map" would be an unknown option before the "--"; --json, which stands
             // before it, still counts.
             EXPECT_EQ(line.run.mapPath, "--weird.map");
             EXPECT_TRUE(line.run.json);
         }},
        {{"run", "--", "-h"}, [](const auto& line) { EXPECT_EQ(line.run.mapPath, "-h"); }},
        // A required value is the next argument, "--" too.
        {{"run", "a.map", "--module", "--"},
         [](const auto& line) { EXPECT_EQ(line.run.moduleText, "--"); }},
        {{"validate", "--"},
         [](const auto& line) {
             EXPECT_EQ(line.command, Command::kValidate);
             // validate's PLUGIN may be left out, so "--" with nothing after it is accepted with
             // an empty path. The same line for run is refused, as the refusals below show.
             EXPECT_EQ(line.validate.pluginPath, "");
         }},
        // The options a parent hands its Windows children, left out of the usage.
        {{"validate", "p.dll", "--run-check", "save", "--scratch", "C:\\t"},
         [](const auto& line) {
             // Leaving an option out of the usage does not keep it from being parsed.
             EXPECT_EQ(line.validate.runCheck, "save");
             EXPECT_EQ(line.validate.scratchFolder, "C:\\t");
         }},
    };
    for (const Accepted& accepted : cases) {
        const CommandLineResult result = ParseCommandLine(accepted.arguments);
        // ASSERT and not EXPECT, since the line of a refused result has nothing worth checking.
        // The last argument stands for the case in the message, so no case may be empty.
        ASSERT_TRUE(result.ok) << accepted.arguments.back() << ": " << result.error;
        accepted.check(result.line);
    }
}

TEST(CommandLine, HelpAnywhereAmongACommandsOptionsAndVersion) {
    const struct {
        std::vector<std::string> arguments;
        Command command;
        // Whose usage to print. Asking for help turns the command itself into kHelp, so the
        // command that was typed, as in "run --help", survives only here.
        Command topic;
    } cases[] = {
        {{"--help"}, Command::kHelp, Command::kHelp},
        {{"-h"}, Command::kHelp, Command::kHelp},
        {{"help"}, Command::kHelp, Command::kHelp},
        {{"run", "--help"}, Command::kHelp, Command::kRun},
        {{"run", "a.map", "--frames", "2", "-h"}, Command::kHelp, Command::kRun},
        {{"validate", "--help", "--bogus"}, Command::kHelp, Command::kValidate},
        {{"--version"}, Command::kVersion, Command::kHelp},
    };
    // "validate --help --bogus" is accepted because help settles the matter before the unknown
    // option after it can be refused.
    for (const auto& asked : cases) {
        const CommandLineResult result = ParseCommandLine(asked.arguments);
        ASSERT_TRUE(result.ok) << asked.arguments.back() << ": " << result.error;
        EXPECT_EQ(result.line.command, asked.command) << asked.arguments.back();
        EXPECT_EQ(result.line.helpTopic, asked.topic) << asked.arguments.back();
    }
    const std::string version = vekHost::VersionText();
    EXPECT_THAT(version, testing::StartsWith("vekhost "));
    // "vekhost " is 8 characters, so version[8] is the first character of the number; the size is
    // tested first to keep that index within the text.
    EXPECT_TRUE(version.size() > 8 && version[8] >= '0' && version[8] <= '9') << version;
}

TEST(CommandLine, RefusesInOneLineAndNamesTheCommandToAskForHelp) {
    // Quoted arguments are cut to 80 bytes and followed by their full length. 300 nines come back
    // as 80 and "(300 bytes)"; "--" with 98 x's is 100 bytes and shows 78 x's, as the dashes
    // count; 81 r's are already cut.
    const struct {
        std::vector<std::string> arguments;
        std::string error;
        // The command whose help the user is pointed to: kHelp while no command was recognised,
        // otherwise the command whose options were being read, even where the message does not
        // name it.
        Command topic;
    } cases[] = {
        {{}, "expected a command: run or validate", Command::kHelp},
        {{"launch"}, "unknown command launch", Command::kHelp},
        {{"rn", "a.map"}, "unknown command rn (did you mean run?)", Command::kHelp},
        {{"--verison"}, "unknown command --verison (did you mean --version?)", Command::kHelp},
        {{"run"}, "run: expected a MAP file", Command::kRun},
        {{"run", "a", "b"}, "run: one MAP only, found another: b", Command::kRun},
        {{"run", "--"}, "run: expected a MAP file", Command::kRun},
        {{"run", "a", "--", "b"}, "run: one MAP only, found another: b", Command::kRun},
        {{"run", "a", "--frams", "2"},
         "run: unknown option --frams (did you mean --frames?)",
         Command::kRun},
        {{"run", "a", "--max-inpt-mib=9"},
         "run: unknown option --max-inpt-mib (did you mean --max-input-mib?)",
         Command::kRun},
        {{"run", "a", "--max-entitys", "9"},
         "run: unknown option --max-entitys (did you mean --max-entities?)",
         Command::kRun},
        {{"run", "a", "--bogus"}, "run: unknown option --bogus", Command::kRun},
        // Another command's option, and one near several of this one's.
        {{"run", "a", "--seed", "1"}, "run: unknown option --seed", Command::kRun},
        {{"run", "a", "--s"}, "run: unknown option --s", Command::kRun},
        {{"run", "a", "--max=9"}, "run: unknown option --max", Command::kRun},
        {{"validate", "--frams", "1"}, "validate: unknown option --frams", Command::kValidate},
        // The hidden options are not offered.
        {{"validate", "--scratc", "t"}, "validate: unknown option --scratc", Command::kValidate},
        {{"validate", "--hepl"},
         "validate: unknown option --hepl (did you mean --help?)",
         Command::kValidate},
        {{"run", "a", "--svg"}, "--svg needs a value", Command::kRun},
        {{"run", "a", "--json=yes"}, "--json takes no value", Command::kRun},
        {{"run", "a", "--frames", "1000001"},
         "--frames 1000001: expected a whole number from 0 to 1000000",
         Command::kRun},
        {{"run", "a", "--abi", "borland"}, "--abi borland: expected msvc or gnu", Command::kRun},
        {{"run", "a", "--class", std::string(64, 'c')},
         "--class is 64 characters long; the class object holds at most 63",
         Command::kRun},
        {{"validate", "--frames", "1"}, "validate: unknown option --frames", Command::kValidate},
        {{"validate", "--rounds", "0"},
         "--rounds 0: expected a whole number of at least 1",
         Command::kValidate},
        {{"validate", "--seed", "-1"},
         "--seed -1: expected a whole number from 0 to 2^64-1",
         Command::kValidate},
        {{"validate", "a.so", "b.so"},
         "validate: one PLUGIN only, found another: b.so",
         Command::kValidate},
        // A long argument is quoted in part, with its length.
        {{"run", "a", "--frames", std::string(300, '9')},
         "--frames " + std::string(80, '9') +
             "... (300 bytes): expected a whole number from 0 to 1000000",
         Command::kRun},
        {{"run", "a", "--" + std::string(98, 'x')},
         "run: unknown option --" + std::string(78, 'x') + "... (100 bytes)",
         Command::kRun},
        {{std::string(81, 'r')},
         "unknown command " + std::string(80, 'r') + "... (81 bytes)",
         Command::kHelp},
    };
    // EXPECT throughout, so one wrong message does not hide the cases after it.
    for (const auto& bad : cases) {
        const CommandLineResult result = ParseCommandLine(bad.arguments);
        EXPECT_FALSE(result.ok) << bad.error;
        // The whole text is compared, so a suggestion offered where none is expected, as for
        // "--bogus", fails as surely as a missing one.
        EXPECT_EQ(result.error, bad.error);
        EXPECT_EQ(result.errorTopic, bad.topic) << bad.error;
    }
    EXPECT_EQ(vekHost::HelpHint(Command::kHelp), "try 'vekhost --help'");
    EXPECT_EQ(vekHost::HelpHint(Command::kValidate), "try 'vekhost validate --help'");
}

TEST(CommandLine, NearestNameIsWithinTwoEditsAndHalfTheNameOrTheOnlyOneItBegins) {
    // The short names are close to each other on purpose: "--save" and "--svg" share a first
    // letter and a length of few edits, which gives the ties below.
    const std::vector<std::string> names = {"--frames", "--json", "--abi", "--save", "--svg"};
    const struct {
        const char* typed;
        // Empty when there is no suggestion, either because nothing is near enough or because two
        // names are equally near.
        const char* nearest;
    } cases[] = {
        {"--frams", "--frames"},   // a letter dropped
        {"--fraems", "--frames"},  // two swapped: one edit
        {"--FRAMES", "--frames"},  // A-Z as a-z
        {"--jsno", "--json"},
        {"--ab", "--abi"},  // one edit of three letters
        {"--a", "--abi"},   // two edits of three is too many, but the only one it begins
        {"--fr", "--frames"},
        {"--sa", "--save"},  // "--svg" is two edits away, "--save" two and begun
        {"--sve", ""},       // one edit from --save and from --svg: a tie
        {"--s", ""},         // begins three
        {"--xyzzy", ""},
        {"--", ""},
    };
    // The two ways to a match show in "--sa" and "--fr". "--sa" is two edits from "--save", half
    // of its four letters, while two edits are too many for the three of "--svg". "--fr" is four
    // edits from "--frames", too many by count, but no other name begins with it.
    for (const auto& typo : cases)
        EXPECT_EQ(vekHost::NearestName(typo.typed, names), typo.nearest) << typo.typed;
}

// Each command's usage lists exactly the rows of its own table that carry
// a usage line, each with its value's name and help, and none of the other
// command's.
template <typename Options>
void ExpectUsageFromTable(const vekHost::CommandTable<Options>& table, const std::string& usage,
                          const std::string& whole) {
    for (const vekHost::OptionRow<Options>& row : table.rows) {
        // The two spaces are the usage's indent, so the name is looked for at the start of its
        // column and not where another option's help mentions it.
        const std::string name = std::string("  ") + row.name;
        // A row without help is a hidden option. It is looked for in the usage of all commands
        // together, so it may not turn up under either.
        if (row.help == nullptr) {
            EXPECT_THAT(whole, Not(HasSubstr(name + " "))) << row.name;
            continue;
        }
        // Only the first line of the help is compared, as the usage indents the lines after it.
        // Help without a line end is taken whole, because find then gives npos.
        const std::string help = std::string(row.help).substr(0, std::string(row.help).find('\n'));
        // Builds the left column as the usage must show it: the name alone for an option without a
        // value, a space and the value's name for a required one, and "[=" with the name and "]"
        // for an optional one, as for --save.
        std::string left = name;
        if (row.value == vekHost::OptionValue::kRequired) left += std::string(" ") + row.valueName;
        if (row.value == vekHost::OptionValue::kOptional)
            left += std::string("[=") + row.valueName + "]";
        // A name too long for the column stands on a line of its own.
        const auto shown = ::testing::AnyOf(HasSubstr(left + " "), HasSubstr(left + "\n"));
        // The space or line end after the name matters: without it "--max" would be found in
        // "--max-entities".
        EXPECT_THAT(usage, shown) << row.name;
        EXPECT_THAT(usage, HasSubstr(help)) << row.name;
        // The overall usage has to name the option too, but its help text is not asked for there.
        EXPECT_THAT(whole, shown) << row.name;
    }
}

// The default and range the usage shows are the row's, and the parser
// keeps to the same bounds.
template <typename Options>
void ExpectRowDefaultsAndBounds(const vekHost::CommandTable<Options>& table,
                                const std::string& usage) {
    for (const vekHost::OptionRow<Options>& row : table.rows) {
        if (row.help == nullptr) continue;
        const std::string fallback = row.DefaultText();
        // An empty text means that the row has no default to show, so the usage is not searched
        // for one.
        if (!fallback.empty()) {
            EXPECT_THAT(usage, HasSubstr("(default: " + fallback + ")")) << row.name;
        }
        if (!row.Range().empty()) {
            EXPECT_THAT(usage, HasSubstr(", " + row.Range())) << row.name;
        }
        // The bounds are tried only on rows that fill an int32_t. --seed, which takes values up to
        // 2^64-1, is passed over here.
        if (!std::holds_alternative<int32_t Options::*>(row.target)) continue;
        // A pointer to member: it names the field this row fills, to be read from whichever
        // options object the parser returns.
        const auto field = std::get<int32_t Options::*>(row.target);
        // Takes 64 bits so that one past either end of int32_t, such as 2147483648, can still be
        // written out and handed to the parser.
        const auto parse = [&](int64_t number) {
            std::vector<std::string> arguments = {
                table.name, std::string(row.name) + "=" + std::to_string(number)};
            // run refuses a line without a MAP. Without this operand the good bounds would fail,
            // and the bad ones would be refused for the wrong reason.
            if (table.operandRequired) arguments.push_back("a");
            return ParseCommandLine(arguments);
        };
        for (const int32_t bound : {row.smallest, row.largest}) {
            const CommandLineResult within = parse(bound);
            // Leaves only this helper on failure, so the caller still goes on to the other
            // command's table.
            ASSERT_TRUE(within.ok) << row.name << " " << bound << ": " << within.error;
            // if constexpr picks the member by the table's type; with a plain if both branches
            // would have to compile, and one returns the wrong type. The spelled-out return type
            // keeps this a reference into within instead of a copy.
            const auto& options = [&]() -> const Options& {
                if constexpr (std::is_same_v<Options, vekHost::RunOptions>)
                    return within.line.run;
                else
                    return within.line.validate;
            }();
            EXPECT_EQ(options.*field, bound) << row.name;
        }
        // For --frames, whose range is 0 to 1000000, both ends were accepted above, while -1 here
        // and 1000001 below must be refused.
        EXPECT_FALSE(parse(int64_t{row.smallest} - 1).ok) << row.name;
        EXPECT_FALSE(parse(int64_t{row.largest} + 1).ok) << row.name;
    }
}

TEST(CommandLine, UsageShowsTheDefaultAndRangeEachRowCarries) {
    ExpectRowDefaultsAndBounds(vekHost::RunCommandTable(), UsageText(Command::kRun));
    ExpectRowDefaultsAndBounds(vekHost::ValidateCommandTable(), UsageText(Command::kValidate));
}

TEST(CommandLine, UsageIsWrittenFromTheSameTablesTheParserReads) {
    const std::string whole = UsageText(Command::kHelp);
    const std::string run = UsageText(Command::kRun);
    const std::string validate = UsageText(Command::kValidate);
    ExpectUsageFromTable(vekHost::RunCommandTable(), run, whole);
    ExpectUsageFromTable(vekHost::ValidateCommandTable(), validate, whole);
    // A direct look at one option of the other command each way, which the walk over a command's
    // own rows cannot notice.
    EXPECT_THAT(run, Not(HasSubstr("--seed")));
    EXPECT_THAT(validate, Not(HasSubstr("--frames")));
    EXPECT_THAT(whole, HasSubstr("vekhost --version"));
    for (const std::string* text : {&whole, &run, &validate}) {
        // Every status, from the table scripts are told to read, each
        // meaning's first line beside its number.
        EXPECT_THAT(*text, HasSubstr("\nexit status:\n  0 "));
        for (const vekHost::ExitStatusRow& row : vekHost::kExitStatusTable) {
            const std::string meaning = row.meaning;
            const std::string first = meaning.substr(0, meaning.find('\n'));
            // Exactly 19 spaces follow the number, so the meanings line up only while every status
            // in the table has the same number of digits.
            EXPECT_THAT(*text, HasSubstr("  " + std::to_string(row.status) + std::string(19, ' ') +
                                         first + "\n"));
        }
        std::size_t start = 0;
        // Measures each line without its line end, so 80 characters still pass. Text after the
        // last line end is not measured.
        for (std::size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_LE(end - start, 80u) << text->substr(start, end - start);
    }
}

}  // namespace
