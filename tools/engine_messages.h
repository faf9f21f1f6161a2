// The engine's own message objects of zorel.flx, for every tool that
// builds the engine's data archives: object 20 holds the messages from
// number 1280 on (so they follow the 256 messages of a game's text.flx
// without a conflict), objects 21, 22 and 23 the German, Spanish and
// French versions of the same numbers. Each is a text message file.
#ifndef ZOREL_TOOLS_ENGINE_MESSAGES_H
#define ZOREL_TOOLS_ENGINE_MESSAGES_H

#include <string>
#include <vector>

// The text of message object objnum (20 to 23); "" for any other number.
std::string engine_message_object(int objnum);

// Puts objects 20 to 23 into an archive's object list, growing it when it
// is shorter; the other objects stay as they are.
void put_engine_messages(std::vector<std::string>& objects);

#endif
