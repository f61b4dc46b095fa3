import QtQuick
import Solvendara

QuickFormPage { kind: "attendance"; edit: true; sheet: Component { AttendanceSheet {} } }
