// kelmora-cli --postal-explain and --postal-literal against the database built
// from the postal data package.
#include <gtest/gtest.h>

#include "support/cli_install.h"

namespace kel {
namespace {

// Looks up an address with and without its prefecture and compares the printed lines:
// --postal-explain adds the deciding step after a tab, and --postal-literal leaves out the
// fallback that supplies a missing prefecture.
TEST(CliPostal, ExplainSaysWhichStepAnsweredAndLiteralKeepsTheOldAnswers) {
    const CliInstall cli;
    const std::vector<std::string> addresses = {
        "--postal-explain", "北海道苫小牧市東開町4-34",
        "--postal-explain", "苫小牧市東開町 4-34",
        "--postal-explain", "京都府京都市中京区河原町通三条上る下丸屋町123",
        "--postal-explain", "どこにもない町1"};
    const ProgramResult explained = cli.Run(addresses);
    EXPECT_EQ(explained.ExitCode, 0) << explained.Errors;
    // Ambiguous and unknown addresses keep their line, with nothing before the tab.
    EXPECT_EQ(explained.Output,
              "〒059-1301\t住所どおりの照合\n"
              "〒059-1301\t市区町村から都道府県（または郡）を補った照合\n"
              "\t京都の通り名（…通、上る、下る、東入、西入）を飛ばした照合："
              "候補の郵便番号が複数あるため決められません\n"
              "\t該当する町域が見つかりません\n");

    const ProgramResult literal =
        cli.Run({"--postal-literal", "--postal", "北海道苫小牧市東開町4-34", "--postal",
                 "苫小牧市東開町 4-34"});
    EXPECT_EQ(literal.ExitCode, 0) << literal.Errors;
    // The second address stays empty here, while plain --postal finds it below.
    EXPECT_EQ(literal.Output, "〒059-1301\n\n");

    const ProgramResult fallbacks = cli.Run({"--postal", "苫小牧市東開町 4-34"});
    EXPECT_EQ(fallbacks.Output, "〒059-1301\n");
}

}  // namespace
}  // namespace kel
