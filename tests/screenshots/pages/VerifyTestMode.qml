import QtQuick
import Solvendara

// The verification after a registration on a server without a mail server.
VerifyEmailScreen {
    context: testKit.contextFor("VerifyEmailScreen")
    email: "ann@grace.test"
    devCode: "271828"
    fromRegistration: true
}
