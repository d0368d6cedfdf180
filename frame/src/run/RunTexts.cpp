/*
 * Box texts for a failed output and for past-results data, shared by name.
 */
#include "frame/run/RunTexts.h"

namespace frame {

const char* const kOutputFailedMessage =
    "XMLファイルの出力に失敗しました。\n\nアプリケーションを終了します。";
const char* const kPastResultsMessage =
    "過去実績データは、連携の対象として使用できません。\n\nアプリケーションを終了します。";

}  // namespace frame
