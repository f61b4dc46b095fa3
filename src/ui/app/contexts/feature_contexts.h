#pragma once
// Each feature's registration of its contexts, one file per feature folder beside this one.
class ScreenContexts;

void addAccountContexts(ScreenContexts& contexts);
void addCommunityContexts(ScreenContexts& contexts);
void addContentContexts(ScreenContexts& contexts);  // sermons and documents
void addDataContexts(ScreenContexts& contexts);
void addExportsContexts(ScreenContexts& contexts);
void addGivingContexts(ScreenContexts& contexts);
void addHomeContexts(ScreenContexts& contexts);
void addMembersContexts(ScreenContexts& contexts);
void addPlatformContexts(ScreenContexts& contexts);
void addProfileContexts(ScreenContexts& contexts);
void addShellContexts(ScreenContexts& contexts);  // the shell and the tour
void addUsersContexts(ScreenContexts& contexts);
