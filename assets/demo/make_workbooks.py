#!/usr/bin/python3
# Writes the demo company's ERP exports beside this script: the items the demo
# mails order and the demo statistics name, their pieces per box, and the
# customers who send the demo mails. Run with Debian's python3 (python3-openpyxl)
# after changing a table below, and commit the three workbooks.
import os
import openpyxl

ITEMS = [
    # code, name, barcode, active, pieces per box
    ("D1001", "ΣΙΡΟΠΙ ΒΑΝΙΛΙΑ 1L", "5200000010017", "Ναι", 6),
    ("D1002", "ΣΙΡΟΠΙ ΚΑΡΑΜΕΛΑ 1L", "5200000010024", "Ναι", 6),
    ("D1003", "ΣΙΡΟΠΙ ΦΟΥΝΤΟΥΚΙ 1L", "5200000010031", "Ναι", 6),
    ("D1004", "ΣΙΡΟΠΙ ΦΡΑΟΥΛΑ 1L", "5200000010048", "Ναι", 6),
    ("D2001", "ΠΟΥΡΕ ΣΥΚΟ 1KG", "5200000020016", "Ναι", 6),
    ("D2002", "ΠΟΥΡΕ ΠΑΣΙΟΝ ΦΡΟΥΤ 1KG", "5200000020023", "Ναι", 6),
    ("D2003", "ΠΟΥΡΕ ΜΑΝΓΚΟ 1KG", "5200000020030", "Ναι", 6),
    ("D3001", "ΛΙΚΕΡ ΜΑΝΤΑΡΙΝΙ 700ML", "5200000030015", "Ναι", 6),
    ("D3002", "ΛΙΚΕΡ ΚΑΦΕ 700ML", "5200000030022", "Ναι", 6),
    ("D3003", "ΛΙΚΕΡ ΜΑΣΤΙΧΑ 700ML", "5200000030039", "Όχι", 6),
    ("D4001", "ΑΝΑΨΥΚΤΙΚΟ LIME 330ML", "5200000040014", "Ναι", 24),
    ("D4002", "ΤΟΝΙΚ 330ML", "5200000040021", "Ναι", 24),
    ("D4003", "ΣΟΔΑ 330ML", "5200000040038", "Ναι", 24),
    ("D5001", "ΚΑΦΕΣ ESPRESSO 1KG", "5200000050013", "Ναι", 10),
    ("D6001", "ΚΑΛΑΜΑΚΙΑ ΧΑΡΤΙΝΑ 250ΤΜΧ", "5200000060012", "Ναι", 20),
    ("D6002", "ΧΑΡΤΟΠΕΤΣΕΤΕΣ 100ΤΜΧ", "5200000060029", "Ναι", 48),
]

CUSTOMERS = [
    # code, name, VAT number, e-mail
    ("30.0123", "Κάβα Παράδειγμα", "800000017", "orders@kava-paradeigma.gr"),
    ("30.0124", "Bar Demo", "800000025", "info@bar-demo.gr"),
    ("30.0125", "Cafe Demo", "800000033", "cafe@cafe-demo.gr"),
    ("30.0126", "Hotel Demo", "800000041", "fnb@hotel-demo.gr"),
    ("30.0127", "Κάβα Δεύτερη", "800000059", "kava@kava-deuteri.gr"),
]


def save(name, header, rows):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.append(header)
    for row in rows:
        sheet.append(list(row))
    book.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), name))


save("items.xlsx", ["Κωδικός", "Περιγραφή", "Barcode", "Ενεργό"], [row[:4] for row in ITEMS])
save("boxes.xlsx", ["Κωδικός", "Τεμ/Κιβώτιο"], [(row[0], row[4]) for row in ITEMS])
save("customers.xlsx", ["Κωδικός", "Επωνυμία", "ΑΦΜ", "E-mail"], CUSTOMERS)
