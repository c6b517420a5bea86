import { createRoute } from "@tanstack/react-router";
import type { RootRoute } from "@/routes/root";
import { NoSideBarLayout } from "@/components/layout/NoSideBarLayout";
import { EmptyScreen } from "@/components/layout/EmptyScreen";

export function baca_bukuRoute(parent: RootRoute) {
  return createRoute({
    getParentRoute: () => parent,
    path: "read-book/$id",
    component: () => (
      <NoSideBarLayout>
        <div className="pt-[2rem]">
          <EmptyScreen breadcrumbs={["Buku Digital", "Baca Buku"]} title="Baca Buku" />
        </div>
      </NoSideBarLayout>
    ),
  });
}
