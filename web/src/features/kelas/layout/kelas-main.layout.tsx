import { DragDropContext, Droppable } from "@hello-pangea/dnd";
import { PlusIcon } from "@/assets/icons";
import { Button, Icon, SectionTitle, VirtualColumn } from "@/components";
import { useDB, useStrictDroppable } from "@/hooks";
import { EmptyClassList } from "../components/EmptyClassList";
import { EmptyLayout } from "../components/EmptyLayout";
import { KelasList } from "../components/KelasList";
import { KelasModal } from "../components/KelasModal";
import { KelasModalDelete } from "../components/KelasModalDelete";
import { useKelasStore } from "../stores/kelas.store";
import { useKelasHandler } from "./kelas-main.handler";

export const KELAS_DROP_ID = "kelas_drag_id";

function AddKelasButton({ onClick }: { onClick: () => void }) {
  return (
    <Button size="small" onClick={onClick}>
      <Icon as={PlusIcon} pathclassname="fill-white" className="size-[1.25rem]" />
      Tambah Kelas
    </Button>
  );
}

/** The class page: create, rename, order and delete classes. */
export function KelasMainLayout() {
  const db = useDB();
  const classes = useKelasStore((s) => s.classes);
  const loading = useKelasStore((s) => s.loading);
  const droppable = useStrictDroppable(loading);
  const handler = useKelasHandler();
  const addButton = <AddKelasButton onClick={handler._handleModalAddOpen} />;

  return (
    <div className="flex flex-col gap-[2rem] pb-[2rem]">
      <SectionTitle
        breadcrumbs={["Dashboard", "Kelas"]}
        title="Kelas"
        suffixComp={classes.length > 0 ? addButton : undefined}
      />
      <DragDropContext onDragEnd={handler._handleDragEnd(db)}>
        {droppable && (
          <Droppable droppableId={KELAS_DROP_ID}>
            {(provided) =>
              classes.length === 0 ? (
                <div
                  ref={provided.innerRef}
                  {...provided.droppableProps}
                  className="mx-auto flex w-full max-w-[64rem] flex-col"
                >
                  <EmptyLayout>
                    <EmptyClassList renderButtonAdd={() => addButton} />
                  </EmptyLayout>
                </div>
              ) : (
                <VirtualColumn
                  innerRef={provided.innerRef}
                  {...provided.droppableProps}
                  className="mx-auto w-full max-w-[64rem]"
                  count={classes.length}
                  itemKey={(index) => classes[index]!.id}
                  trailing={provided.placeholder}
                  estimateSize={150}
                  renderItem={(index) => {
                    const kelas = classes[index]!;
                    return (
                      <KelasList
                        kelas={kelas}
                        index={index}
                        onEditClick={() => handler._handleModalEditOpen(kelas)}
                        onDeleteClick={() => handler._handleModalDeleteOpen(kelas)}
                      />
                    );
                  }}
                />
              )
            }
          </Droppable>
        )}
      </DragDropContext>
      <KelasModal
        open={handler.isModalAddOpen}
        title="Tambahkan Kelas"
        description="Masukan nama kelas"
        onClose={handler._handleModalAddClose}
        onSave={(name) => handler._handleAddKelas(name, db)}
      />
      <KelasModal
        open={handler.isModalEditOpen}
        title="Edit Kelas"
        description="Ganti nama kelas"
        name={handler.selectedEditKelas?.name}
        onClose={handler._handleModalEditClose}
        onSave={(name) => handler._handleEditKelas(name, db)}
      />
      <KelasModalDelete
        open={handler.isModalDeleteOpen}
        name={handler.selectedDeleteKelas?.name ?? ""}
        onClose={handler._handleModalDeleteClose}
        onDelete={() => handler._handleDeleteKelas(db)}
        deleting={handler.isDeleting}
      />
    </div>
  );
}
