/*
 * Converts a category between a JSON object and the record: an id or name that yields no text
 * becomes an empty string, while a parent id that yields no integer stays none and is written as
 * null.
 */
#include "core/models/category.h"

#include "core/models/catalog_json.h"

namespace orvanel {

Category Category::fromJson(const json::Value &obj)
{
    Category c;
    c.categoryId = jsonText(obj, "category_id").value_or(QString());
    c.categoryName = jsonText(obj, "category_name").value_or(QString());
    c.parentId = jsonInt(obj, "parent_id");
    return c;
}

void Category::writeJson(json::Writer &writer) const
{
    writer.startObject()
        .key("category_id")
        .value(categoryId)
        .key("category_name")
        .value(categoryName)
        .nullable("parent_id", parentId)
        .endObject();
}

QByteArray Category::toJson() const
{
    json::Writer writer;
    writeJson(writer);
    return writer.data();
}

} // namespace orvanel
