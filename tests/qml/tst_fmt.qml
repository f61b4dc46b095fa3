import QtQuick
import QtTest
import Solvendara

TestCase {
    name: "Fmt"

    function test_numbersAndTexts() {
        compare(Fmt.money(1500), "KES 1,500")
        compare(Fmt.money(99.95, "USD"), "USD 99.95")
        compare(Fmt.moneyCompact(150000), "KES 150K")
        compare(Fmt.compact(12345), "12.3K")
        compare(Fmt.count(1234), "1,234")
        compare(Fmt.title("JANE WANJIKU"), "Jane Wanjiku")
        compare(Fmt.initials("peter otieno"), "PO")
        compare(Fmt.initials(""), "?")
        compare(Fmt.phone("+254 712-345-678"), "+254 712 345 678")
    }

    function test_datesInEveryForm() {
        compare(Fmt.date("2024-03-05"), "5 Mar 2024")
        compare(Fmt.shortDate(new Date(2024, 2, 5, 14, 7)), "5 Mar")
        compare(Fmt.dateTime(new Date(2024, 2, 5, 14, 7)), "5 Mar 2024, 14:07")
        compare(Fmt.dateTime("2024-03-05T14:07:00.000Z"), "5 Mar 2024, 14:07")
        compare(Fmt.date("not a date"), "")
        compare(Fmt.date(undefined), "")
        compare(Fmt.relativeDay(new Date()), "Today")
        compare(Fmt.untilDay(new Date()), "Today")
        verify(["Good morning", "Good afternoon", "Good evening"].indexOf(Fmt.greeting()) >= 0)
    }
}
