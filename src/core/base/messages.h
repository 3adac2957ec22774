#pragma once

// Texts that several areas show alike: the waits over the combination list
// and the failures around the stakes file, its ratings and logs.

namespace tessara {

// Busy states.
inline constexpr const char* StatusPleaseWait = "Подождите пожалуйста...";
inline constexpr const char* StatusFilteringCombs = "Фильтрация комбинаций...";
inline constexpr const char* StatusCollectingStats = "Идет сбор статистики....";
inline constexpr const char* StatusFindingLogs = "Поиск файлов журналов...";

// The combination list.
inline constexpr const char* MsgNoMemoryForList = "Недостаточно памяти для списка комбинаций";
inline constexpr const char* CaptionUndoLast = "Отмена последней операции";

// The stakes file, the ratings and the logs; the cause follows.
inline constexpr const char* MsgStakesReadFailed = "Ошибка чтения файла ставок!\r\r";
inline constexpr const char* MsgStakeRecordReadFailed = "Ошибка чтения записи из файла ставок!\r\r";
inline constexpr const char* MsgStakeDeleteFailed = "Ошибка удаления записи из файла ставок!\r\r";
inline constexpr const char* MsgStakeFindFailed =
    "Ошибка поиска записи по номеру тиража в файле ставок!\r\r";
inline constexpr const char* MsgRatingsReadFailed = "Ошибка чтения файла рейтинга!\r\r";
inline constexpr const char* MsgLogsNotFound = "Файлы журналов не найдены!";
inline constexpr const char* MsgCommentRequired = "Необходимо ввести комментарий!";

}  // namespace tessara
