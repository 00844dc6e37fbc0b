import QtQuick
import Vornex

// The page stack that follows the navigator: one page object per entry, only the top one visible.
Item {
    id: stack
    objectName: "pageStack"

    property var pages: []
    readonly property Item currentItem: pages.length > 0 ? pages[pages.length - 1] : null
    readonly property int depth: pages.length

    function make(name, page, args) {
        const component = Qt.createComponent(page)
        if (component.status !== Component.Ready) {
            console.warn("page", name, "failed to load:", component.errorString())
            return null
        }
        return component.createObject(stack, { routeName: name, routeArgs: args, width: stack.width,
                                                height: stack.height })
    }

    function show(id, name, page, args, replaceCount) {
        const list = pages.slice()
        for (let i = 0; i < replaceCount && list.length > 0; ++i)
            list.pop().destroy()
        const item = make(name, page, args)
        if (item)
            list.push(item)
        setPages(list)
    }

    function popPages(count) {
        const list = pages.slice()
        for (let i = 0; i < count && list.length > 1; ++i)
            list.pop().destroy()
        setPages(list)
    }

    function setPages(list) {
        for (let i = 0; i < list.length; ++i)
            list[i].visible = i === list.length - 1
        pages = list
    }

    onWidthChanged: { for (const p of pages) p.width = width }
    onHeightChanged: { for (const p of pages) p.height = height }

    Connections {
        target: AppRoot.navigator
        function onPagePushed(id, name, page, args, replaceCount) { stack.show(id, name, page, args, replaceCount) }
        function onPagesPopped(count) { stack.popPages(count) }
    }
}
