/*
 * Turns errno values into Japanese messages for the user. PathErrorText handles the errors that
 * depend on the path, looking at the folders on the way when permission is missing, and hands the
 * remaining ones to FileErrorText.
 */
#include "platform/file_system.h"

#include <cerrno>
#include <cstring>

#include "platform/native_path.h"

namespace kel {

std::string FileErrorText(int error) {
    switch (error) {
        case ENOSPC:
            return "ディスクの空き容量が不足しています。";
#ifdef EDQUOT
        // Guarded because not every platform defines EDQUOT.
        case EDQUOT:
            return "ディスクの使用量が上限に達しています。";
#endif
        case EFBIG:
            return "ファイルの大きさが上限に達しました。";
        case EACCES:
        case EPERM:
            return "書き込みの権限がありません。";
        case EROFS:
            return "読み取り専用の場所です。";
        case ENOENT:
            return "フォルダーが見つかりません。";
        case ENAMETOOLONG:
            return "ファイル名が長すぎます。";
        default:
            return std::string("ファイルを書き込めませんでした（") + std::strerror(error) + "）。";
    }
}

std::string PathErrorText(const std::string& path, int error) {
    switch (error) {
        case ENAMETOOLONG:
            return "ファイル名（またはフォルダー名）が長すぎます。短い名前を指定してください。";
        case EACCES:
        case EPERM: {
            // The first folder on the way that cannot be entered, else the file's own.
            std::filesystem::path folder;
            // Walks down from the top: for /a/b/c.csv it tries /, /a and /a/b, and names the first
            // that cannot be entered. A bare file name has no parent, so the loop does not run and
            // folder stays empty.
            for (const std::filesystem::path& part : NativePath(path).parent_path()) {
                folder /= part;
                if (!CanEnterFolder(Utf8Path(folder)))
                    return "フォルダー「" + Utf8Path(folder) + "」を開く権限がありません。";
            }
            // All folders can be entered, so a file that does not exist points to the folder,
            // where it could not be created; an existing one is named itself.
            const PathKind kind = KindOfPath(path);
            if ((kind == PathKind::Missing || kind == PathKind::Unreachable) && !folder.empty())
                return "フォルダー「" + Utf8Path(folder) + "」に書き込む権限がありません。";
            return "「" + path + "」に書き込む権限がありません。";
        }
        case ENOTSUP:
        case ENXIO:
        case EISDIR:
            return "名前付きパイプやフォルダーなどで、通常のファイルではありません。";
        case ENOTDIR:
            return "途中の名前がフォルダーではありません。";
        case ELOOP:
            return "シンボリックリンクが循環しています。";
        default:
            return FileErrorText(error);
    }
}

// Empty for a bare file name.
std::string FolderOf(const std::string& path) { return Utf8Path(NativePath(path).parent_path()); }

}  // namespace kel
