/*
 * Supplies fixed Russian texts for message boxes: a caption for each message kind, and the
 * deletion question worded for one or for several rows.
 */
#include "base/host.h"

#include <fmt/format.h>

namespace tessara {

std::string_view MessageCaption(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error:
            return "Ошибка";
        case MessageKind::Information:
            return "Информация";
        case MessageKind::Warning:
            return "Предупреждение";
        case MessageKind::Attention:
            return "Внимание!";
    }
    // Reached only for a value outside the four enumerators, and gives an empty caption.
    return {};
}

std::string DeleteRowsQuestion(int n) {
    if (n == 1) return "Удалить выделенную запись?";
    return fmt::format("Удалить все выделенные записи (всего будет удалено {} записи(ей))?", n);
}

}  // namespace tessara
