#pragma once
// The members screens' contexts over the run's scope.
#include "ui/features/members/members_context.h"

class AppScope;

MemberListContext memberListContextOf(AppScope& scope);
MemberFormContext memberFormContextOf(AppScope& scope);
MemberProfileContext memberProfileContextOf(AppScope& scope);
MembersContext membersContextOf(AppScope& scope);
