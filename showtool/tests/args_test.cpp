// A subcommand's command line, declared once: what the parser takes and refuses, and the usage
// line and --help it makes; and for every subcommand of showtool, that its help and its parser
// read the same options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "args.h"
#include "commands.h"

namespace showtool {
namespace {

// Checks the command-line layer first on small made-up commands, then on the real ones. A table of
// command lines runs through one loop that compares either the refusal or the parsed result, while
// help and usage texts are compared in full, spacing included. The last test builds its command
// lines from the real declarations, so an option added to one of the listed commands is covered
// without new test code. The tests share constants only, and none needs another to run first.
constexpr Option kTestOptions[] = {
    {"source", "SHOW", "the source show", kRequired},
    {"count", "N", "how many", kOptional},
    {"quiet", {}, "say less\nthan usual", kOptional},
};
// The operand lists differ in number because the refusals do: "expected IN and OUT" for two,
// "expected one FOLDER" for one.
constexpr Operand kRepeatedOperand[] = {{"TARGET", "a file or a folder", kRepeated}};
constexpr Operand kTwoOperands[] = {{"IN", {}, kOnce}, {"OUT", {}, kOnce}};
constexpr Operand kOneOperand[] = {{"FOLDER", {}, kOnce}};

// The command most cases use: it has a required option, an optional one with a value, a flag and a
// repeated operand.
const Command kTest = {"test",         "a command for the tests", kTestOptions, kRepeatedOperand,
                       "Does a test.", "Exit status: 0."};
// Without options, operand help or a closing text, this command shows what the help leaves out
// when there is nothing to print.
const Command kTwo = {"two", "two operands", {}, kTwoOperands, "Takes two.", {}};
const Command kOne = {"one", "one operand", {}, kOneOperand, "Takes one.", {}};
// Options but no operands: a stray word must be refused, and the program's help must still show
// "..." after the name.
const Command kNone = {"none", "no operand", kTestOptions, {}, "Takes none.", {}};

// One command line and what must come of it. The fields after refused count only when the line is
// taken, and when help is expected the operands, count and quiet are not compared either.
struct ParseCase {
    const char* name;
    const Command* command;
    std::vector<std::string> args;
    const char* refused;  // part of the usage error; nullptr: taken
    std::vector<std::string> operands;
    // A pointer rather than a string, so that "--count=", which gives an empty value, can be told
    // from no --count at all.
    const char* count;  // the value of --count taken; nullptr: none
    bool quiet;
    bool help;
};

// Some rows fix rules that are easy to miss. A repeated operand may be absent, as in RequiredOnly.
// The word after an option that needs a value is its value even if it starts with dashes, so
// "--source --quiet" leaves quiet off. Words are read from the left: "-h" first gives help and the
// unknown option after it is ignored, while an unknown option before "--help" is refused.
const ParseCase kParseCases[] = {
    {"RequiredOnly", &kTest, {"--source", "a.json"}, nullptr, {}, nullptr, false, false},
    {"Everything",
     &kTest,
     {"x.json", "--count=3", "--source", "a.json", "--quiet", "y"},
     nullptr,
     {"x.json", "y"},
     "3",
     true,
     false},
    {"AValueThatLooksLikeAnOption",
     &kTest,
     {"--source", "--quiet"},
     nullptr,
     {},
     nullptr,
     false,
     false},
    {"AnEmptyValue", &kTest, {"--source", "a", "--count="}, nullptr, {}, "", false, false},
    {"DashesEndTheOptions",
     &kTest,
     {"--source", "a", "--", "--quiet", "-"},
     nullptr,
     {"--quiet", "-"},
     nullptr,
     false,
     false},
    {"ADashAloneIsAnOperand",
     &kTest,
     {"-", "--source", "a"},
     nullptr,
     {"-"},
     nullptr,
     false,
     false},
    {"AnUnknownOptionBeforeHelp",
     &kTest,
     {"--frobnicate", "--help"},
     "unknown option --frobnicate",
     {},
     nullptr,
     false,
     false},
    {"HelpBeforeAnything", &kTest, {"-h", "--frobnicate"}, nullptr, {}, nullptr, false, true},
    {"HelpWithoutTheRequired", &kTest, {"--help"}, nullptr, {}, nullptr, false, true},
    {"UnknownOption",
     &kTest,
     {"--source", "a", "--colour", "red"},
     "unknown option --colour",
     {},
     nullptr,
     false,
     false},
    {"ShortOption",
     &kTest,
     {"--source", "a", "-q"},
     "unknown option -q",
     {},
     nullptr,
     false,
     false},
    {"GivenTwice",
     &kTest,
     {"--source", "a", "--source=b"},
     "option --source is given twice",
     {},
     nullptr,
     false,
     false},
    {"FlagTwice",
     &kTest,
     {"--source", "a", "--quiet", "--quiet"},
     "option --quiet is given twice",
     {},
     nullptr,
     false,
     false},
    {"ValueMissing",
     &kTest,
     {"--count"},
     "option --count needs a value",
     {},
     nullptr,
     false,
     false},
    {"ValueToAFlag",
     &kTest,
     {"--source", "a", "--quiet=yes"},
     "option --quiet takes no value",
     {},
     nullptr,
     false,
     false},
    {"RequiredMissing",
     &kTest,
     {"--count", "1", "x"},
     "--source is required",
     {},
     nullptr,
     false,
     false},
    {"ValueNotUtf8",
     &kTest,
     {"--source", "a\xff"},
     "the value of --source is not valid UTF-8",
     {},
     nullptr,
     false,
     false},
    {"OperandNotUtf8",
     &kTest,
     {"--source", "a", "\xc3("},
     "the argument '\xc3(' is not valid UTF-8",
     {},
     nullptr,
     false,
     false},
    {"TwoOperands",
     &kTwo,
     {"in.json", "out.json"},
     nullptr,
     {"in.json", "out.json"},
     nullptr,
     false,
     false},
    {"OneOfTwoOperands", &kTwo, {"in.json"}, "expected IN and OUT", {}, nullptr, false, false},
    {"ThreeOfTwoOperands",
     &kTwo,
     {"a", "b", "c"},
     "expected IN and OUT",
     {},
     nullptr,
     false,
     false},
    {"NoneOfOneOperand", &kOne, {}, "expected one FOLDER", {}, nullptr, false, false},
    {"AnOperandWhereNoneIsTaken",
     &kNone,
     {"--source", "a", "stray"},
     "unexpected argument 'stray'",
     {},
     nullptr,
     false,
     false},
};

TEST(ParseArguments, TakesWhatTheCommandDeclaresAndNamesWhatItRefuses) {
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.name);
        const showdoc::Result<Arguments> parsed = parse_arguments(c.args, *c.command);
        if (c.refused != nullptr) {
            // ASSERT ends the whole test rather than this case alone, as there is no error text to
            // read below if the line was taken.
            ASSERT_FALSE(parsed.ok());
            // rfind with position 0 can match only at the start, so the message must begin with
            // the expected text but may go on after it.
            EXPECT_EQ(parsed.error().rfind(c.refused, 0), 0u) << parsed.error();
            continue;
        }
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        EXPECT_EQ(parsed->help, c.help);
        // Help is taken even when required options are missing, so the rest of the result is not
        // compared.
        if (c.help)
            continue;
        EXPECT_EQ(parsed->operands, c.operands);
        const std::string* count = parsed->value("count");
        // Compares presence first: both must be null or neither.
        EXPECT_EQ(count == nullptr, c.count == nullptr);
        // A failed EXPECT doesn't stop the test, so both pointers are tested again before they are
        // read.
        if (count != nullptr && c.count != nullptr) {
            EXPECT_EQ(*count, c.count);
        }
        EXPECT_EQ(parsed->has("quiet"), c.quiet);
    }
}

TEST(ParseCount, TakesPlainDigitsWithinTheType) {
    struct Case {
        const char* text;
        bool taken;
        unsigned long long value;
    };
    // 18446744073709551615 is the largest value of 64 bits; one more must be refused, not wrapped
    // to 0. Leading zeros are plain decimal, so "007" is 7, while signs, spaces and an empty text
    // are refused. The value in a refused row is never compared.
    const Case cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"007", true, 7},
        {"18446744073709551615", true, 18446744073709551615ull},
        {"18446744073709551616", false, 0},
        {"", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"1.0", false, 0},
        {"x", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const showdoc::Result<unsigned long long> count = parse_count(c.text);
        ASSERT_EQ(count.ok(), c.taken) << count.error();
        if (c.taken) {
            EXPECT_EQ(*count, c.value);
        }
    }
}

TEST(HelpText, IsMadeFromTheDeclaration) {
    // The help texts line up behind the longest entry: "--source SHOW" has 13 characters, with 2
    // spaces before and 2 after, so each text starts after 17. The second line of a text is
    // indented by the same 17.
    EXPECT_EQ(help_text(kTest),
              "Usage: showtool test --source SHOW [--count N] [--quiet] TARGET...\n"
              "Does a test.\n"
              "\n"
              "  --source SHOW  the source show\n"
              "  --count N      how many\n"
              "  --quiet        say less\n"
              "                 than usual\n"
              "  TARGET         a file or a folder\n"
              "\n"
              "Exit status: 0.");
    // With no help on its operands and no closing text, the output stops after the description,
    // without blank lines or a final line break.
    EXPECT_EQ(help_text(kTwo), "Usage: showtool two IN OUT\nTakes two.");
}

TEST(UsageLine, WrapsUnderTheFirstOption) {
    constexpr Option kMany[] = {
        {"first-option", "VALUE", "", kRequired},   {"second-option", "VALUE", "", kRequired},
        {"third-option", "VALUE", "", kOptional},   {"fourth-option", "VALUE", "", kOptional},
        {"fifth-option", "VALUE", "", kOptional},   {"sixth-option", "VALUE", "", kOptional},
        {"seventh-option", "VALUE", "", kOptional},
    };
    const Command many = {"many", "", kMany, kRepeatedOperand, "", {}};
    // Lines break only between entries, so a name stays with its value and brackets. "Usage:
    // showtool many " has 21 characters, which is the indent of the later lines. The first line
    // ends at 86 characters; the fourth option would have taken it to 110.
    EXPECT_EQ(usage_line(many),
              "Usage: showtool many --first-option VALUE --second-option VALUE "
              "[--third-option VALUE]\n"
              "                     [--fourth-option VALUE] [--fifth-option VALUE] "
              "[--sixth-option VALUE]\n"
              "                     [--seventh-option VALUE] TARGET...");
}

TEST(ProgramHelp, ListsEachSubcommandWithItsOperandsOrItsOptions) {
    const Command* const commands[] = {&kTwo, &kTest, &kNone};
    // The subcommands keep the order of the array. One without options shows its operands, one
    // with options shows "..." instead, and the summaries line up behind the longest entry, "two
    // IN OUT".
    EXPECT_EQ(program_help(commands),
              "Usage: showtool SUBCOMMAND [OPTION...] [ARGUMENT...]\n"
              "\n"
              "  two IN OUT  two operands\n"
              "  test ...    a command for the tests\n"
              "  none ...    no operand\n"
              "\n"
              "'showtool SUBCOMMAND --help' tells more about each, 'showtool --version' prints "
              "the version.\n"
              "Exit status: 0 when every file was handled, 1 when a file failed or a run was "
              "stopped, 2\n"
              "for a usage error.");
}

// Every option of every subcommand is in its usage line and its help, and its parser takes it:
// the help and the parser can't drift apart.
TEST(Subcommands, HelpAndParserReadTheSameOptions) {
    const Command* const commands[] = {&kFormatCommand, &kCuesCommand,    &kPropagateCommand,
                                       &kSpliceCommand, &kRestoreCommand, &kBackupsCommand};
    for (const Command* command : commands) {
        SCOPED_TRACE(std::string(command->name));
        const std::string help = help_text(*command);
        const std::string usage = usage_line(*command);
        // The help must open with the complete usage line, line breaks of a wrapped one included.
        EXPECT_EQ(help.rfind(usage + "\n", 0), 0u) << help;
        // What the command needs: its required options and operands.
        std::vector<std::string> needed;
        // "v" will do even where a number is wanted, as with --cue: the parser only needs a value
        // to be there, and the numbers are read later, in read_options.
        for (const Option& option : command->options) {
            if (option.required)
                needed.insert(needed.end(), {"--" + std::string(option.name), "v"});
        }
        for (const Operand& operand : command->operands) {
            // Repeated operands are left out because the parser takes none of them as well. For
            // propagate this leaves --source, --cue, --from and --to, each followed by "v".
            if (!operand.repeated)
                needed.push_back("file.json");
        }
        // This shortest line must be taken by itself; otherwise a refusal further down could not
        // be put down to the option added there.
        ASSERT_TRUE(parse_arguments(needed, *command).ok())
            << parse_arguments(needed, *command).error();
        for (const Option& option : command->options) {
            SCOPED_TRACE(std::string(option.name));
            std::string shown = "--" + std::string(option.name);
            if (option.takes_value())
                shown += " " + std::string(option.argument);
            // An optional entry is searched for with its brackets, such as "[--workers N]", so the
            // test also catches an option shown as required by mistake.
            EXPECT_NE(usage.find(option.required ? shown : "[" + shown + "]"), std::string::npos)
                << usage;
            // The line start before the entry and the two spaces after it make this match a whole
            // entry of the option list, not a mention in the running text.
            EXPECT_NE(help.find("\n  " + shown + "  "), std::string::npos) << help;
            EXPECT_FALSE(option.help.empty());
            // Required options are already in needed, and adding one again would be refused as
            // given twice.
            if (option.required)
                continue;
            std::vector<std::string> args = needed;
            args.push_back("--" + std::string(option.name));
            if (option.takes_value())
                args.push_back("1");
            const showdoc::Result<Arguments> parsed = parse_arguments(args, *command);
            ASSERT_TRUE(parsed.ok()) << parsed.error();
            // An option with a value must yield that value, and a flag must be reported as
            // present; being accepted by the parser is not enough.
            EXPECT_TRUE(option.takes_value() ? parsed->value(option.name) != nullptr
                                             : parsed->has(option.name));
        }
    }
}

}  // namespace
}  // namespace showtool
