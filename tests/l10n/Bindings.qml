import QtQml
import Vornex
// The table's keys are properties of a property map, made at run time: the linter cannot see them.
// qmllint disable type
QtObject {
    property string eatIn: Tr.eatIn
    property string noNetwork: Tr.noNetwork
    property string congratulations: Tr.congratulations
    property string delivery: Tr.delivery
    property string paid: Tr.byKey("PAID")
    property string pyng: Tr.byKey("PYNG")
    property string dineIn: Tr.byKey("DINEIN")
    property string code: Tr.languageCode
    property string joined: Tr.cart + " " + Tr.byKey("CASH")
}
