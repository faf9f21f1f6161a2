/*
 * Builds numbered text message files from a table with one row per message and one column per
 * language. The object number picks the column, and each row becomes one "number:text" line.
 * Filling an archive's list runs that once for each of the four languages, so they share the same
 * numbering.
 */
#include "tools/engine_messages.h"

#include <cstddef>

namespace {

	// Numbers come from row position: the fifth row is 1284 in all four languages. A row inserted
	// before others renumbers them, so new messages belong at the end.
	constexpr int first_number = 1280;

	// One message per row, in English, German, Spanish and French.
	const char* const messages[][4] = {
	        {"Nothing happens.", "Nichts geschieht.", "No pasa nada.", "Rien ne se passe."},
	        {"You cannot reach that.", "Das ist zu weit weg.", "No llegas hasta ahí.",
	         "C'est hors de portée."},
	        {"That is too heavy.", "Das ist zu schwer.", "Pesa demasiado.", "C'est trop lourd."},
	        {"There is no room.", "Kein Platz mehr.", "No hay sitio.", "Il n'y a plus de place."},
	        {"The door is locked.", "Die Tür ist verschlossen.", "La puerta está cerrada.",
	         "La porte est fermée à clé."},
	        {"You feel better.", "Du fühlst dich besser.", "Te sientes mejor.",
	         "Vous vous sentez mieux."},
	        {"Game saved.", "Spiel gespeichert.", "Partida guardada.", "Partie enregistrée."},
	        {"Game loaded.", "Spiel geladen.", "Partida cargada.", "Partie chargée."},
	        {"Not enough gold.", "Nicht genug Gold.", "No tienes oro suficiente.",
	         "Pas assez d'or."},
	        {"It is empty.", "Es ist leer.", "Está vacío.", "C'est vide."},
	        {"Blocked.", "Versperrt.", "Bloqueado.", "Bloqué."},
	        {"You are hungry.", "Du hast Hunger.", "Tienes hambre.", "Vous avez faim."},
	        {"Poisoned!", "Vergiftet!", "¡Envenenado!", "Empoisonné !"},
	        {"Done.", "Fertig.", "Hecho.", "Terminé."},
	        {"Are you sure?", "Bist du sicher?", "¿Seguro?", "Êtes-vous sûr ?"},
	        {"Yes", "Ja", "Sí", "Oui"},
	        {"No", "Nein", "No", "Non"},
	};

	// Column of each object: 20 English, 21 German, 22 Spanish, 23 French.
	int column_of(int objnum) {
		return objnum >= 20 && objnum <= 23 ? objnum - 20 : -1;
	}

} // namespace

std::string engine_message_object(int objnum) {
	const int column = column_of(objnum);
	// A negative column must not reach the row indexing below; object 24, for example, gives -1.
	if (column < 0) {
		return "";
	}
	std::string text = "# Messages of the engine, numbered after those of text.flx.\n";
	int         n    = first_number;
	for (const auto& row : messages) {
		text += std::to_string(n++) + ":" + row[column] + "\n";
	}
	return text;
}

void put_engine_messages(std::vector<std::string>& objects) {
	// Only a shorter list is resized, since resizing a longer one would cut off its tail. A list
	// of 10 gets empty strings at 10 to 19.
	if (objects.size() < 24) {
		objects.resize(24);
	}
	for (int objnum = 20; objnum <= 23; objnum++) {
		// Replaces whatever the slot held before.
		objects[static_cast<std::size_t>(objnum)] = engine_message_object(objnum);
	}
}
