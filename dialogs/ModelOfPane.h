// dialogs/ModelOfPane.h
#pragma once
// The model document of a worksheet, as the framework's document (its printer gives the
// page that the page-break pane shows).
class CDocument;
class CWorkSht;

// Null for a null worksheet or one without a model document.
CDocument* ModelDocumentOf(CWorkSht* worksheet);
