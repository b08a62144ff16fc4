/*
 * Puts the build's constants into a VersionInfo and formats them, with the licence notes, as the
 * Japanese text for --version.
 */
#include "common/version.h"

#include "build_info.h"

namespace kel {

VersionInfo BuildVersion() {
    // Filled by position: all four fields are string views, so a swapped pair would still compile.
    return {build::ProgramVersion, build::PostalPackage, build::PostalPackageVersion,
            build::PostalDataDate};
}

std::string VersionText(std::string_view program, std::string_view licences) {
    const VersionInfo version = BuildVersion();
    std::string text;
    text.append(program).append(" ").append(version.Program).append("\n");
    text.append("郵便番号データ: ").append(version.PostalPackage).append(" ");
    // An empty package version is shown as unknown, whereas an empty data date is left out with
    // its brackets.
    text.append(version.PostalPackageVersion.empty() ? "（不明）" : version.PostalPackageVersion);
    if (!version.PostalDataDate.empty())
        text.append("（データ日付 ").append(version.PostalDataDate).append("）");
    text.append("\n");
    text.append("ライセンス: 本体 MIT、郵便番号データ MIT、CP932 最適変換表 Unicode License。\n");
    text.append(
        build::LibrariesBundled
            ? "Qt・libcurl・PCRE2・SQLCipher・OpenSSL などのライブラリは同梱のもので、"
              "それぞれのライセンスに従います（全文は下のフォルダーにあります）。\n"
            : "Qt・libcurl・PCRE2・SQLCipher などのライブラリはシステムのパッケージのものを使い、"
              "それぞれのライセンスに従います。\n");
    // Stays last, as the bundled text above refers to the folder below it.
    text.append("ライセンス全文: ").append(licences).append("\n");
    return text;
}

}  // namespace kel
