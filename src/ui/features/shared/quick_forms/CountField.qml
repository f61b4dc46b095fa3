import QtQuick
import Solvendara

// A head count: digits only, with the number keyboard.
AppTextField {
    inputMethodHints: Qt.ImhDigitsOnly
    validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
}
