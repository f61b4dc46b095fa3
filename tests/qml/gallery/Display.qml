import QtQuick
import Solvendara

// Cards, headers, the empty and error panels, pills, avatars, badges, placeholders,
// information rows, progress tracks and both toasts.
Rectangle {
    width: 1180
    height: 1200
    color: Theme.background

    Column {
        x: 24
        y: 16
        width: 360
        spacing: 12

        SectionHeader { width: parent.width; title: "Giving"; subtitle: "This year, posted gifts only"; actionLabel: "Record gift"; action: function() {} }
        AppCard {
            width: parent.width
            tap: function() {}
            Column {
                width: parent.width
                spacing: 6
                Text { text: "Building fund"; font: Theme.titleMedium; color: Theme.onSurface }
                Text { text: "KES 420,000.00 of KES 1,200,000.00"; font: Theme.bodyMedium; color: Theme.onSurfaceVariant }
                ProgressTrack { width: parent.width; height: 8; value: 0.35; color: AppColors.green }
            }
        }
        AppCard {
            width: parent.width
            color: Theme.surfaceContainerLow
            Column {
                width: parent.width
                spacing: 10
                Text { text: "Tracks: 0.35, 1.7, -0.2"; font: Theme.labelLarge; color: Theme.onSurface }
                ProgressTrack { width: parent.width; height: 10; value: 0.35; color: AppColors.plum }
                ProgressTrack { width: parent.width; height: 10; value: 1.7; color: AppColors.amber }
                ProgressTrack { width: parent.width; height: 10; value: -0.2; color: AppColors.blue }
            }
        }
        SectionHeader { width: parent.width; title: "Personal" }
        AppCard {
            width: parent.width
            padding: 8
            Column {
                width: parent.width
                InfoRow { width: parent.width; iconName: "cake"; label: "Date of birth"; value: "14 Jul 1990 (33 years)" }
                InfoRow { width: parent.width; iconName: "phone"; label: "Telephone"; value: "   " }
                InfoRow { width: parent.width; iconName: "mail"; label: "E-mail"; value: null }
            }
        }
        Flow {
            width: parent.width
            spacing: 8
            StatusPill { contribution: "posted" }
            StatusPill { contribution: "voided" }
            StatusPill { contribution: "refunded" }
            StatusPill { contribution: "draft" }
            StatusPill { label: "Church"; color: AppColors.blue; iconName: "church" }
            StatusPill { label: "Baptism certificate"; color: AppColors.plum }
        }
    }

    Column {
        x: 412
        y: 16
        width: 360
        spacing: 12

        Flow {
            width: parent.width
            spacing: 10
            Repeater {
                model: ["Ann Wanjiru", "I", "Brian Otieno", "Cynthia Achieng", "David Kamau", "Esther Njeri", "Faith Mwangi", "George Ouma", ""]
                InitialsAvatar { name: modelData; size: 44 }
            }
            InitialsAvatar { name: "Grace Muthoni"; size: 88 }
        }
        Flow {
            width: parent.width
            spacing: 10
            IconBadge { iconName: "payments"; color: AppColors.green; size: 48 }
            IconBadge { iconName: "groups"; color: AppColors.blue; size: 48 }
            IconBadge { iconName: "event_seat"; color: AppColors.amber; size: 48 }
            IconBadge { iconName: "menu_book"; color: AppColors.plum; size: 36 }
            IconBadge { iconName: "flag"; color: AppColors.teal; size: 28 }
        }
        Text { text: "Skeletons"; font: Theme.labelLarge; color: Theme.onSurface }
        Skeleton { width: parent.width; height: 104; radius: 20 }
        Row {
            spacing: 12
            Skeleton { width: 110; height: 90; radius: 20 }
            Skeleton { width: 110; height: 90; radius: 20 }
            Skeleton { width: 110; height: 90; radius: 20 }
        }
        ListSkeleton { width: parent.width; count: 4 }
    }

    Column {
        x: 800
        y: 16
        width: 356
        spacing: 12

        AppCard {
            width: parent.width
            padding: 0
            EmptyState {
                width: parent.width
                iconName: "volunteer_activism"
                title: "No contributions found"
                message: "Gifts recorded at church, by M-Pesa or in the app will appear here."
                FilledButton { text: "Record gift"; iconName: "add" }
            }
        }
        AppCard {
            width: parent.width
            padding: 0
            ErrorState { width: parent.width; message: "Can't reach the Solvendara server. Check your internet connection."; retry: function() {} }
        }
        AppCard {
            width: parent.width
            padding: 0
            ErrorState { width: parent.width; message: "You don't have permission to do that." }
        }
        ToastBubble { width: parent.width; message: "Ann Wanjiru deleted" }
        ToastBubble { width: parent.width; message: "Members with gifts or pledges cannot be deleted; change their membership status instead."; error: true }
    }
}
