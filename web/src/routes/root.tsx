import { createRootRoute, Outlet } from "@tanstack/react-router";
import { BaseLayout } from "@/components/layout/BaseLayout";
import { RouteError } from "@/components/layout/ErrorPanel";
import { carrySearch, isBoolean, searchValidator } from "./search";

export type RootSearch = { is_navbar_hide?: boolean };

export const rootRoute = createRootRoute({
  validateSearch: searchValidator<RootSearch>("__root__", { is_navbar_hide: isBoolean }),
  search: { middlewares: [carrySearch<RootSearch>(["is_navbar_hide"], { outermost: true })] },
  component: RootScreen,
  errorComponent: RouteError,
});

function RootScreen() {
  const { is_navbar_hide } = rootRoute.useSearch();
  return (
    <BaseLayout is_navbar_hide={is_navbar_hide}>
      <Outlet />
    </BaseLayout>
  );
}

export type RootRoute = typeof rootRoute;
