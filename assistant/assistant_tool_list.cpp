/*
 * Builds the tool catalogue offered to the model, once in a base form and twice converted for
 * other request formats. The base list is the single definition of names, descriptions and
 * parameter schemas, and the two conversions derive theirs from it, so a tool is added or reworded
 * in one place. Each form is built on its first call and then shared by reference, with no state
 * of a conversation in it. The names and parameter keys written here are the strings that
 * AssistantTools::run and its handlers look up, so both sides have to change together.
 */
#include "assistant/assistant_tools.h"

#include <initializer_list>
#include <utility>

namespace ai {

namespace {

using platform::Json;

// One parameter: its type, then its description or its choices.
Json parameter(const char *type, const char *description = nullptr)
{
    Json schema = {{"type", type}};
    // Without a description the key is left out rather than set to null, as for the code parameter
    // of add_row.
    if (description)
        schema["description"] = description;
    return schema;
}

// unitOf refuses a unit other than engine::unitPieces and engine::unitBoxes, so the choices
// offered here have to agree with those two constants.
Json unitParameter()
{
    return {{"type", "string"}, {"enum", Json::array({"ΤΕΜ", "ΚΙΒ"})}};
}

// Every parameter is required, and no other is allowed.
Json tool(const char *name, const char *description, std::initializer_list<std::pair<const char *, Json>> parameters)
{
    // Both start as explicit empty containers: a default Json is null, and a tool without
    // parameters needs {} and [] in its schema.
    Json properties = Json::object();
    Json required = Json::array();
    for (const auto &[key, schema] : parameters) {
        properties[key] = schema;
        required.push_back(key);
    }
    // For delete_row the schema comes out with properties {"row": {"type": "integer"}} and
    // required ["row"].
    return {{"name", name},
            {"description", description},
            {"input_schema",
             {{"type", "object"},
              {"properties", std::move(properties)},
              {"required", std::move(required)},
              {"additionalProperties", false}}}};
}

// Copies the value recursively and drops the key at any depth, so nested schemas are covered too.
// The argument stays as it is, which matters because the callers pass in parts of the shared list.
Json withoutAdditionalProperties(const Json &value)
{
    if (value.is_array()) {
        Json copied = Json::array();
        for (const Json &element : value)
            copied.push_back(withoutAdditionalProperties(element));
        return copied;
    }
    if (!value.is_object())
        return value;
    Json copied = Json::object();
    for (const auto &[key, member] : value.items())
        if (key != "additionalProperties")
            copied[key] = withoutAdditionalProperties(member);
    return copied;
}

}  // namespace

const Json &AssistantTools::list()
{
    static const Json tools = Json::array({
        tool("get_current_order",
             "Η παραγγελία που είναι ανοιχτή στην οθόνη: πελάτης, θέμα, αποστολέας και οι γραμμές με αριθμό γραμμής, "
             "κωδικό, όνομα, ποσότητα, μονάδα, τεμάχια, κιβώτια, τεμάχια/κιβώτιο, βεβαιότητα (κάτω από 90 = θέλει "
             "έλεγχο) και το αρχικό κείμενο του email. Επίσης το πλήρες κείμενο του email.",
             {}),
        tool("search_items",
             "Αναζήτηση στον κατάλογο ειδών με όνομα, μέρος ονόματος ή κωδικό (ελληνικά ή λατινικά). Επιστρέφει "
             "κωδικό, όνομα, τεμάχια ανά κιβώτιο.",
             {{"query", parameter("string", "Λέξεις ή κωδικός, π.χ. 'giffard passion syrup'")},
              {"include_inactive", parameter("boolean", "Και ανενεργά είδη")}}),
        tool("change_row_item",
             "Αλλάζει το είδος μιας γραμμής της ανοιχτής παραγγελίας. Η εφαρμογή το θυμάται για την επόμενη φορά.",
             {{"row", parameter("integer", "Αριθμός γραμμής (από 1)")},
              {"code", parameter("string", "Κωδικός είδους από search_items")}}),
        tool("set_row_quantity", "Ορίζει ποσότητα και μονάδα μιας γραμμής. Η άλλη μονάδα υπολογίζεται μόνη της.",
             {{"row", parameter("integer")}, {"quantity", parameter("number")}, {"unit", unitParameter()}}),
        tool("add_row", "Προσθέτει είδος στην ανοιχτή παραγγελία.",
             {{"code", parameter("string")}, {"quantity", parameter("number")}, {"unit", unitParameter()}}),
        tool("delete_row", "Διαγράφει μια γραμμή της ανοιχτής παραγγελίας.", {{"row", parameter("integer")}}),
        tool("list_emails",
             "Τα email της λίστας (τελευταίες ημέρες), νεότερα πρώτα: id, ημερομηνία, αν είναι σημερινό (today), "
             "αποστολέας, θέμα, αν μοιάζει με παραγγελία και αν έχει ήδη σταλεί στο γραφείο. Δίνει και σύνολα.",
             {{"only_orders", parameter("boolean", "Μόνο πιθανές παραγγελίες")},
              {"only_not_sent", parameter("boolean", "Μόνο όσα δεν έχουν σταλεί στο γραφείο")}}),
        tool("read_email", "Το κείμενο ενός email της λίστας (και των συνημμένων του), χωρίς να ανοίξει στην οθόνη.",
             {{"email_id", parameter("string", "Το id από list_emails")}}),
        tool("open_email", "Ανοίγει ένα email της λίστας στην οθόνη, ώστε να γίνει η ανοιχτή παραγγελία.",
             {{"email_id", parameter("string")}}),
    });
    return tools;
}

// The same tools, each wrapped in a "function" object. The schema moves from "input_schema" to
// "parameters" unchanged, additionalProperties included.
const Json &AssistantTools::functions()
{
    // The lambda runs once, as the initialiser of the static, and calls list() itself, so it
    // doesn't matter which form is asked for first.
    static const Json converted = [] {
        Json functions = Json::array();
        for (const Json &each : list())
            functions.push_back({{"type", "function"},
                                 {"function",
                                  {{"name", each["name"]},
                                   {"description", each["description"]},
                                   {"parameters", each["input_schema"]}}}});
        return functions;
    }();
    return converted;
}

const Json &AssistantTools::geminiDeclarations()
{
    static const Json declared = [] {
        Json declarations = Json::array();
        for (const Json &each : list()) {
            Json declaration = {{"name", each["name"]}, {"description", each["description"]}};
            // A tool with no properties, here get_current_order, is declared without "parameters"
            // instead of with an empty object schema. The others get their schema without
            // additionalProperties.
            if (!each["input_schema"]["properties"].empty())
                declaration["parameters"] = withoutAdditionalProperties(each["input_schema"]);
            declarations.push_back(std::move(declaration));
        }
        return declarations;
    }();
    return declared;
}

}  // namespace ai
