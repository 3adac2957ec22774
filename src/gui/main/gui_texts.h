/*
 * Shared Russian captions and hints, kept as compile-time UTF-8 C strings so several windows show
 * the same wording. Being inline constexpr in a header, each constant has one definition shared by
 * every file that includes it, with no source file of its own. Callers convert them to QString
 * where a widget needs one.
 */
#pragma once

// Captions and hints that several windows show alike.

inline constexpr const char* TextDrawsLengthHint =
    "Количество тиражей, использующихся для расчета статистики";
inline constexpr const char* TextStatKind = "Вид расчета статистики";
inline constexpr const char* TextExcelExport = "Экспорт в Microsoft Excel";
inline constexpr const char* TextStakeComment = "Комментарий к ставке:";
inline constexpr const char* TextNumbersHint =
    "Введите числа, разделенные точкой с запятой или запятой";
inline constexpr const char* TextCoefPercents = "Использовать значения в %";
inline constexpr const char* TextCoefAbsolute = "Использовать абсолютные значения";
inline constexpr const char* TextCancelAndClose = "Отменить изменения и закрыть окно";
inline constexpr const char* TextGuaranteeCheck = "Проверка гарантии системы:";
inline constexpr const char* TextProxySettings = "Параметры proxy-сервера";
inline constexpr const char* TextEfficiencyMenu = "Эффективность (столбцы E0..n)";
// The number filters of the card, layout and week views.
inline constexpr const char* HintKeepSelectedValues =
    "В списке комбинаций оставить комбинации с выделенными значениями";
inline constexpr const char* HintRemoveSelectedValues =
    "Из списка комбинаций удалить комбинации с выделенными  значениями";
