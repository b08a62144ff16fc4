#include "net/download_failure.h"

namespace kel {

bool IsNoResponse(DownloadFailure failure) {
    return failure == DownloadFailure::NoResponse || failure == DownloadFailure::Refused ||
           failure == DownloadFailure::Timeout;
}

bool IsTransient(DownloadFailure failure, long httpStatus) {
    // With HttpStatus, 503 gives true and 404 false, so a missing page is not requested again.
    if (failure == DownloadFailure::HttpStatus) {
        switch (httpStatus) {
            case 408:
            case 429:
            case 500:
            case 502:
            case 503:
            case 504:
                return true;
            default:
                return false;
        }
    }
    // Certificate, TooLarge, PageFile and Stopped come out false here, which ends the retry loop
    // at once.
    return IsNoResponse(failure);
}

std::string FailureText(DownloadFailure failure, long httpStatus, const std::string& host,
                        const std::string& reason) {
    switch (failure) {
        case DownloadFailure::None:
            return {};
        case DownloadFailure::NoResponse:
            return "サイトから応答がありませんでした（接続が切れたか、名前を解決できませんでした）";
        case DownloadFailure::Refused:
            return "サイトに接続を拒否されました";
        case DownloadFailure::Timeout:
            return "サイトの応答が時間内に終わりませんでした（タイムアウト）";
        case DownloadFailure::Certificate:
            return "サイトの証明書を確認できませんでした（ホスト: " + host +
                   "）。\n理由: " + reason;
        case DownloadFailure::RefusedRedirect:
            return "安全でない転送先（https から http など）へのリダイレクトを拒否しました";
        case DownloadFailure::TooManyRedirects:
            return "リダイレクトが多すぎるため中止しました";
        case DownloadFailure::ForeignRedirect:
            return "ポータル外へのリダイレクト（転送先: " + reason + "）";
        case DownloadFailure::HttpStatus:
            return "サイトがエラーを返しました（HTTP " + std::to_string(httpStatus) + "）";
        case DownloadFailure::TooLarge:
            return "ページが大きすぎるため読み込みを中止しました（16 MB 超）";
        case DownloadFailure::PageFile:
            return "ページファイルに書き込めませんでした";
        case DownloadFailure::Stopped:
            return "中断の指示により読み込みを中止しました";
    }
    return {};
}

}  // namespace kel
