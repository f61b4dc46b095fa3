import QtQuick
import Solvendara

DemoStage {
    screen: Component { SermonFormScreen {} }
}
